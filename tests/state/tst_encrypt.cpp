/*
 * Checks TEncrypt against OpenSSL, fixed answers and malformed input. A stored value is Base64 of
 * an 8-byte nonce followed by a body exactly as long as the plaintext: CFB8 below 16 bytes, CBC
 * for whole blocks, and ciphertext stealing for other lengths. The helpers rebuild key, IV and
 * body independently, and the tests pin the nonce when they need to compare exact bytes.
 * Configuration and nonce source are global to the process, so init() sets the first before each
 * test and cleanup() clears the second afterwards.
 */
#include "AppConfig.h"
#include "Encrypt.h"
#include "VexloError.h"

#include <QCryptographicHash>
#include <QTest>
#include <openssl/evp.h>

namespace {

const QString kPassphrase = QStringLiteral("Chave#2026!");
const QByteArray kNonce = QByteArray::fromHex("0102030405060708");

// Replaces the whole application configuration, so every field not set here goes back to its
// default.
void configure(const QString& passphrase, const QString& codePage = QStringLiteral("WINDOWS-1252"))
{
    AppConfig config;
    config.passphrase = passphrase;
    config.codePage = codePage;
    setAppConfig(config);
}

// The key as the format defines it, computed apart from the code under test.
QByteArray expectedKey(const QString& passphrase, const QByteArray& codePageBytes)
{
    // Sixteen characters already give 32 bytes in UTF-16, the AES-256 key size, so they are used
    // unhashed. The low byte goes first: "s" becomes 73 00.
    if (passphrase.size() == 16) {
        QByteArray key;
        for (QChar c : passphrase) {
            key.append(char(c.unicode() & 0xFF));
            key.append(char(c.unicode() >> 8));
        }
        return key;
    }
    // SHA-1 gives 20 bytes and the key needs 32, so the first 12 digest bytes are repeated at the
    // end.
    const QByteArray digest = QCryptographicHash::hash(codePageBytes, QCryptographicHash::Sha1);
    return digest + digest.left(12);
}

QByteArray iv(const QByteArray& nonce)
{
    // The 8-byte nonce fills the first half of the 16-byte IV and zeros fill the rest.
    return nonce + QByteArray(8, '\0');
}

// OpenSSL's own modes, no padding.
QByteArray openSsl(
    const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& ivBytes, const QByteArray& in)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(in.size() + 32, '\0');
    int written = 0;
    int final = 0;
    // The calls must run in this order, and && stops at the first failure. With padding off, CBC
    // accepts only whole 16-byte blocks, and the final call fails on anything else.
    const bool ok
        = EVP_EncryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
              reinterpret_cast<const unsigned char*>(ivBytes.constData()))
            == 1
        && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
               reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()))
            == 1
        && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + written, &final) == 1;
    // Freed before the result is examined, so the failure path does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    out.resize(written + final);
    return out;
}

// The stealing layout built from OpenSSL's CBC: C1 .. C(m-1), Y, then X[0..d-1], where X is the
// CBC block of Pm and Y the CBC block of (T, X[d..15]) chained on C(m-1), not on X.
QByteArray expectedStealingBody(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain)
{
    // Needs at least one full block and a non-empty tail. For 33 bytes, m is 2 and d is 1; for 17
    // bytes, m and d are both 1.
    const qsizetype m = plain.size() / 16;
    const qsizetype d = plain.size() % 16;
    const QByteArray whole = openSsl(EVP_aes_256_cbc(), key, iv(nonce), plain.left(m * 16));
    const QByteArray x = whole.mid((m - 1) * 16, 16);
    // With a single full block there is no earlier ciphertext block, so the IV takes its place in
    // the chain.
    const QByteArray chain = m == 1 ? iv(nonce) : whole.mid((m - 2) * 16, 16);
    // The d tail bytes and the last 16 - d bytes of X make exactly one block. A decryptor gets
    // those X bytes back by deciphering Y, which is why only the first d need storing.
    const QByteArray y = openSsl(EVP_aes_256_cbc(), key, chain, plain.mid(m * 16) + x.mid(d));
    // The length is (m-1)*16 + 16 + d, the same as the plaintext. For 33 bytes that is C1, then Y,
    // then one byte of X.
    return whole.left((m - 1) * 16) + y + x.left(d);
}

QByteArray message(const QString& stored)
{
    return QByteArray::fromBase64(stored.toLatin1());
}

// Pins the nonce for the lifetime of the object and counts how often one is drawn. The installed
// callback holds a pointer to this object, so the destructor must remove it and copying is
// disabled.
class FixedNonce {
public:
    // The nonce must hold at least 8 bytes, because the callback copies that many without looking
    // at the size. It is captured by value, so the argument need not outlive the constructor.
    explicit FixedNonce(const QByteArray& nonce)
    {
        TEncrypt::setNonceSource([nonce, this](unsigned char* out) {
            ++calls;
            std::memcpy(out, nonce.constData(), 8);
        });
    }
    ~FixedNonce() { TEncrypt::setNonceSource({}); }
    FixedNonce(const FixedNonce&) = delete;
    FixedNonce& operator=(const FixedNonce&) = delete;
    int calls = 0;
};

} // namespace

class TestEncrypt : public QObject {
    Q_OBJECT
private slots:
    void init() { configure(kPassphrase); }
    // Runs after each test function and data row, so a pinned nonce cannot carry over into the
    // next.
    void cleanup() { TEncrypt::setNonceSource({}); }

    void roundTripSizes_data();
    void roundTripSizes();
    void bodyMatchesOpenSsl_data();
    void bodyMatchesOpenSsl();
    void knownAnswers_data();
    void knownAnswers();
    void keyDerivation_data();
    void keyDerivation();
    void freshNonceEachTime();
    void emptyValueDrawsNoNonce();
    void lenientDecoding_data();
    void lenientDecoding();
    void unrepresentableCharacter();
    void emptyPassphraseIsRefused();
};

void TestEncrypt::roundTripSizes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("messageSize");
    QTest::addColumn<int>("storedSize");

    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH");
    // The lengths lie on both sides of the one-block and two-block limits. Base64 writes 4
    // characters for each started group of 3 bytes: 17 bytes of text make a 25-byte message, (25 +
    // 2) / 3 is 9 groups, so 36 characters are stored.
    for (int n : { 1, 11, 15, 16, 17, 31, 32, 33 })
        QTest::addRow("%d bytes", n) << letters.left(n) << 8 + n << 4 * ((8 + n + 2) / 3);
    // Code-page bytes count, not characters: "ção€" is 4 bytes in WINDOWS-1252.
    QTest::newRow("accented, 16 bytes") << QString::fromUtf8("Impressão€ çãõéx") << 24 << 32;
}

void TestEncrypt::roundTripSizes()
{
    QFETCH(QString, value);
    QFETCH(int, messageSize);
    QFETCH(int, storedSize);

    const QString stored = TEncrypt::EncryptString(value);
    QCOMPARE(stored.size(), storedSize);
    QCOMPARE(message(stored).size(), messageSize);
    // A message that is a multiple of 3 fills its last group, so no padding sign may appear. A
    // 16-byte value gives 24 bytes and 32 characters.
    if (messageSize % 3 == 0)
        QVERIFY(!stored.contains(u'='));
    QCOMPARE(TEncrypt::DecryptString(stored), value);
}

void TestEncrypt::bodyMatchesOpenSsl_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("mode");

    const QByteArray text = "The quick brown fox jumps over the lazy dog, twice over and over.";
    for (int n : { 1, 2, 15 })
        QTest::addRow("cfb8 %d", n) << text.left(n) << "cfb8";
    for (int n : { 16, 32, 48, 64 })
        QTest::addRow("cbc %d", n) << text.left(n) << "cbc";
    // The tail is 1 or 15 bytes, the two extremes. Lengths 17 and 31 have one full block and chain
    // from the IV, while the longer ones chain from an earlier ciphertext block.
    for (int n : { 17, 31, 33, 47, 63 })
        QTest::addRow("stealing %d", n) << text.left(n) << "stealing";
}

void TestEncrypt::bodyMatchesOpenSsl()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, mode);

    const QByteArray nonce = QByteArray::fromHex("F0E1D2C3B4A59687");
    FixedNonce fixed(nonce);
    // The passphrase has 11 characters and takes the hashed branch. It is plain ASCII, so its
    // Latin-1 bytes equal its WINDOWS-1252 bytes.
    const QByteArray key = expectedKey(kPassphrase, kPassphrase.toLatin1());

    QByteArray body;
    if (mode == QLatin1String("cfb8"))
        body = openSsl(EVP_aes_256_cfb8(), key, iv(nonce), plain);
    else if (mode == QLatin1String("cbc"))
        body = openSsl(EVP_aes_256_cbc(), key, iv(nonce), plain);
    else
        body = expectedStealingBody(key, nonce, plain);
    // openSsl() returns an empty array on failure, so this also stops the test when the reference
    // itself could not be computed.
    QCOMPARE(body.size(), plain.size());

    const QString stored = TEncrypt::EncryptString(QString::fromLatin1(plain));
    QCOMPARE(message(stored), nonce + body);
    QCOMPARE(TEncrypt::DecryptString(stored), QString::fromLatin1(plain));
}

// Computed outside this code base with sha1sum, "openssl enc -aes-256-cfb8" and
// "openssl enc -aes-256-cbc -nopad" (stealing assembled from CBC blocks by hand), under the
// passphrase "Chave#2026!" and the nonce 01 02 .. 08: what another installation writes.
void TestEncrypt::knownAnswers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    // The nonce is 8 bytes and "A" adds one, so 9 bytes fill 12 characters without padding. Every
    // row begins with AQIDBAUGBw, the part of the Base64 text that depends on the nonce alone.
    QTest::newRow("1 byte, cfb8") << "A"
                                  << "AQIDBAUGBwge";
    QTest::newRow("11 bytes, cfb8") << "S3nha!Forte"
                                    << "AQIDBAUGBwgMLrFcqqqD1/vA4A==";
    // The longest text of the byte-wise mode: a mode that feeds back whole blocks (CFB-128) agrees
    // with it on the first byte only.
    QTest::newRow("15 bytes, cfb8") << "Fila-Financeiro"
                                    << "AQIDBAUGBwgZRxAP2DqYK9Yzz+exlsY=";
    QTest::newRow("16 bytes, cbc") << "HP LaserJet 4000"
                                   << "AQIDBAUGBwj33B12PSULonX+lcX8pN1M";
    QTest::newRow("17 bytes, stealing") << "alice@example.com"
                                        << "AQIDBAUGBwhNtU9VTX4hydOdMimVdEbJBA==";
    QTest::newRow("33 bytes, cbc and stealing") << "impressora-financeiro-andar-2-sul"
                                                << "AQIDBAUGBwiwxi4N5OyXiuVw4PfTogLIcSWscKnEpXRnoCHuhzoXDjI=";
}

void TestEncrypt::knownAnswers()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);

    // Decryption reads the nonce from the stored text, so it needs no pinned source. Encryption
    // repeats the stored text only once the same nonce is supplied.
    QCOMPARE(TEncrypt::DecryptString(stored), value);
    FixedNonce fixed(kNonce);
    QCOMPARE(TEncrypt::EncryptString(value), stored);
}

void TestEncrypt::keyDerivation_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QByteArray>("codePageBytes");

    QTest::newRow("11 characters") << kPassphrase << kPassphrase.toLatin1();
    QTest::newRow("15 characters") << "fifteen-chars-x" << QByteArray("fifteen-chars-x");
    // The code-page bytes stay empty here because expectedKey() does not read them for a
    // 16-character passphrase.
    QTest::newRow("16 characters, taken as UTF-16LE") << "sixteen-chars-xy" << QByteArray();
    QTest::newRow("16 non-ASCII characters") << QString::fromUtf8("chave-secreta-çã") << QByteArray();
    QTest::newRow("17 characters") << "seventeen-chars-z" << QByteArray("seventeen-chars-z");
    // The hash takes the code-page bytes, not UTF-8.
    QTest::newRow("non-ASCII hashed in the code page")
        << QString::fromUtf8("senhaçã€") << QByteArray("senha\xE7\xE3\x80");
}

void TestEncrypt::keyDerivation()
{
    QFETCH(QString, passphrase);
    QFETCH(QByteArray, codePageBytes);

    // Overrides the passphrase set by init(), before anything is enciphered under it.
    configure(passphrase);
    FixedNonce fixed(kNonce);
    // Exactly one block, so the body is plain CBC and a mismatch points at the key rather than at
    // stealing or CFB8.
    const QByteArray plain = "sixteen byte blk";
    const QByteArray expected
        = openSsl(EVP_aes_256_cbc(), expectedKey(passphrase, codePageBytes), iv(kNonce), plain);
    const QString stored = TEncrypt::EncryptString(QString::fromLatin1(plain));
    QCOMPARE(message(stored).mid(8), expected);
    QCOMPARE(TEncrypt::DecryptString(stored), QString::fromLatin1(plain));
}

void TestEncrypt::freshNonceEachTime()
{
    const QString value = QStringLiteral("alice@example.com");
    const QString first = TEncrypt::EncryptString(value);
    const QString second = TEncrypt::EncryptString(value);
    // With no pinned nonce, equal values must give different stored texts. Both still decrypt,
    // since each carries its own nonce.
    QVERIFY(first != second);
    QVERIFY(message(first).left(8) != message(second).left(8));
    QCOMPARE(TEncrypt::DecryptString(first), value);
    QCOMPARE(TEncrypt::DecryptString(second), value);
}

void TestEncrypt::emptyValueDrawsNoNonce()
{
    FixedNonce fixed(kNonce);
    QCOMPARE(TEncrypt::EncryptString(QString()), QString());
    QCOMPARE(TEncrypt::EncryptString(QStringLiteral("")), QString());
    // The counter shows that an empty value returns before the nonce source is asked, not merely
    // that the result is empty.
    QCOMPARE(fixed.calls, 0);
    QCOMPARE(TEncrypt::DecryptString(QString()), QString());
}

void TestEncrypt::lenientDecoding_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("value");

    const QString s17 = QStringLiteral("AQIDBAUGBwhNtU9VTX4hydOdMimVdEbJBA==");
    QTest::newRow("fewer than four characters") << "AQI"
                                                << "";
    // The nonce alone, with no body behind it, reads as an empty value.
    QTest::newRow("8 bytes") << "AQIDBAUGBwg="
                             << "";
    QTest::newRow("6 bytes") << "AQIDBAUG"
                             << "";
    // The groups AQID, BAUG and Bwg= give 3 + 3 + 2 bytes, just the nonce. The remaining "ge" is
    // not a full group and adds nothing.
    QTest::newRow("9 bytes in 12 characters, padded to 8") << "AQIDBAUGBwg=ge"
                                                           << "";
    QTest::newRow("one body byte") << "AQIDBAUGBwge"
                                   << "A";
    // AQID, BAUG and Bwge give nine bytes, and the two characters left over are dropped. In the
    // next row, AQ== gives one byte and the later groups 3 + 3 + 2, again nine bytes and the same
    // message.
    QTest::newRow("a partial last group is ignored") << "AQIDBAUGBwgeQU"
                                                     << "A";
    // "=" ends only its own group; the next group goes on.
    QTest::newRow("padding inside the text") << "AQ==AgMEBQYHCB4="
                                             << "A";
    // The 36 characters of s17 are nine complete groups, so the three added ones form an
    // unfinished tenth.
    QTest::newRow("junk after the last group") << s17 + "xyz"
                                               << "alice@example.com";
    QTest::newRow("stored text of 17 bytes") << s17 << "alice@example.com";
}

void TestEncrypt::lenientDecoding()
{
    QFETCH(QString, stored);
    QFETCH(QString, value);
    QCOMPARE(TEncrypt::DecryptString(stored), value);
}

void TestEncrypt::unrepresentableCharacter()
{
    // The two ideographs become one "?" each. The last symbol is a surrogate pair in the QString
    // but also becomes a single "?".
    const QString stored = TEncrypt::EncryptString(QString::fromUtf8("Impressora \u4E2D\u6587 \U0001F5A8"));
    QCOMPARE(TEncrypt::DecryptString(stored), QStringLiteral("Impressora ?? ?"));

    // Characters outside the alphabet are read, not refused: 16 of them give a 4-byte body.
    QCOMPARE(TEncrypt::DecryptString(QStringLiteral("!!!!!!!!!!!!!!!!")).size(), 4);
}

void TestEncrypt::emptyPassphraseIsRefused()
{
    configure(QString());
    QVERIFY_THROWS_EXCEPTION(VexloError, TEncrypt::EncryptString(QStringLiteral("x")));
    // This text has one body byte after the nonce, so it really needs a key. The text "AQI"
    // further down has no complete group and returns before the key matters.
    QVERIFY_THROWS_EXCEPTION(VexloError, TEncrypt::DecryptString(QStringLiteral("AQIDBAUGBwge")));
    // Nothing to encipher or decipher needs no key.
    QCOMPARE(TEncrypt::EncryptString(QString()), QString());
    QCOMPARE(TEncrypt::DecryptString(QStringLiteral("AQI")), QString());
}

QTEST_GUILESS_MAIN(TestEncrypt)
#include "tst_encrypt.moc"
