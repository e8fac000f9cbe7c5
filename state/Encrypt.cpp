/*
 * Enciphers a text into Base64 of an 8-byte nonce followed by the cipher text, which is as long as
 * the text in its code page, and deciphers it again. Both directions derive the key from the
 * configured passphrase and the IV from the nonce, then choose the mode by length: CFB-8 below 16
 * bytes, otherwise CBC with a stolen tail. Since the length is preserved, deciphering makes the
 * same choice. Keys, plain text and intermediate blocks live in buffers wiped on destruction, and
 * a failing library call ends in a VexloError.
 */
#include "Encrypt.h"

#include "AppConfig.h"
#include "CodePage.h"
#include "CryptoLib.h"
#include "VexloError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstring>
#include <string.h>
#include <vector>

namespace {

constexpr size_t kBlock = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kNonce = TEncrypt::NonceSize;

// Bytes that are overwritten with zeros before they are released. Never resized, so no
// stale copy is left behind by a reallocation.
class WipedBytes {
public:
    explicit WipedBytes(size_t size)
        : m_bytes(size, 0)
    {
    }
    ~WipedBytes()
    {
        // explicit_bzero is used because a compiler may drop a plain memset on memory about to be
        // freed.
        if (!m_bytes.empty())
            explicit_bzero(m_bytes.data(), m_bytes.size());
    }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;

    unsigned char* data() { return m_bytes.data(); }
    const unsigned char* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }
    unsigned char& operator[](size_t i) { return m_bytes[i]; }

private:
    std::vector<unsigned char> m_bytes;
};

// Wipes a byte array that this code holds the only copy of.
class WipeOnExit {
public:
    // Holds a reference, so the array must be declared before this object and outlive it.
    explicit WipeOnExit(QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    ~WipeOnExit()
    {
        // data() detaches a shared array, so with a second copy around the wipe would reach only
        // the detached one.
        if (!m_bytes.isEmpty())
            explicit_bzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    QByteArray& m_bytes;
};

// The cipher's library, loaded at its first use.
const CryptoApi& crypto()
{
    if (const CryptoApi* api = cryptoApi())
        return *api;
    throw VexloError(QCoreApplication::translate("Encrypt",
        "The value cipher of the settings file could not run: the system's "
        "cryptography library (%1) could not be loaded.")
                         .arg(QLatin1String(CryptoLibraryName)));
}

// Owns one cipher context. get() is null when libcrypto could not allocate it, which the users of
// this class check before the first call; freeing null is harmless.
class CipherContext {
public:
    CipherContext()
        : m_ctx(crypto().cipherCtxNew())
    {
    }
    ~CipherContext() { crypto().cipherCtxFree(m_ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;

    EVP_CIPHER_CTX* get() const { return m_ctx; }

private:
    EVP_CIPHER_CTX* m_ctx;
};

[[noreturn]] void cipherFailed()
{
    throw VexloError(QCoreApplication::translate("Encrypt",
        "The value cipher of the settings file could not run: the system's "
        "AES-256 implementation reported an error."));
}

// AES-256 on exactly one block, in either direction. The block mode on top of it is ours, since
// the stored format chains its last blocks in a way no library mode does.
class BlockCipher {
public:
    explicit BlockCipher(const WipedBytes& key)
    {
        if (!m_encrypt.get() || !m_decrypt.get())
            cipherFailed();
        const CryptoApi& api = crypto();
        // ECB takes no IV, hence the null. Padding must be off: with it on, deciphering holds back
        // the last full block, and run() would see 0 bytes written instead of 16.
        if (api.encryptInit(m_encrypt.get(), api.aes256Ecb(), nullptr, key.data(), nullptr) != 1
            || api.decryptInit(m_decrypt.get(), api.aes256Ecb(), nullptr, key.data(), nullptr) != 1
            || api.cipherCtxSetPadding(m_encrypt.get(), 0) != 1
            || api.cipherCtxSetPadding(m_decrypt.get(), 0) != 1)
            cipherFailed();
    }

    void encrypt(const unsigned char* in, unsigned char* out) const { run(m_encrypt, in, out); }
    void decrypt(const unsigned char* in, unsigned char* out) const { run(m_decrypt, in, out); }

private:
    static void run(const CipherContext& ctx, const unsigned char* in, unsigned char* out)
    {
        int written = 0;
        // Without padding, one block in gives one block out at once, so no final call is needed
        // and the context can serve the next block.
        if (crypto().cipherUpdate(ctx.get(), out, &written, in, int(kBlock)) != 1 || written != int(kBlock))
            cipherFailed();
    }

    CipherContext m_encrypt;
    CipherContext m_decrypt;
};

// The one source shared by all encipherments; while it is empty, drawNonce() uses libcrypto's
// random bytes.
TEncrypt::NonceSource& nonceSource()
{
    static TEncrypt::NonceSource source;
    return source;
}

void drawNonce(unsigned char* nonce)
{
    if (nonceSource()) {
        nonceSource()(nonce);
        return;
    }
    // A failure stops the encipherment, so the zeros the message buffer starts with are not used
    // as a nonce.
    if (crypto().randBytes(nonce, int(kNonce)) != 1)
        throw VexloError(QCoreApplication::translate("Encrypt",
            "The value cipher of the settings file could not run: the system's "
            "random source gave no nonce."));
}

// K: a passphrase of exactly 16 UTF-16 units is the key as it stands (little-endian);
// any other is hashed with SHA-1 in its code-page form and the digest is stretched to 32 bytes.
void deriveKey(WipedBytes& key)
{
    const QString& passphrase = appConfig().passphrase;
    if (passphrase.isEmpty())
        throw VexloError(QCoreApplication::translate("Encrypt",
            "The value cipher of the settings file has no passphrase: set "
            "Passphrase in the [settings] section of VexloGED.ini."));
    // Sixteen units of two bytes fill the 32-byte key exactly; 'A' (U+0041) becomes 41 00.
    if (passphrase.size() == 16) {
        for (qsizetype i = 0; i < 16; ++i) {
            const char16_t unit = passphrase.at(i).unicode();
            key[size_t(2 * i)] = static_cast<unsigned char>(unit & 0xFF);
            key[size_t(2 * i + 1)] = static_cast<unsigned char>(unit >> 8);
        }
        return;
    }
    QByteArray bytes = toAnsi(passphrase);
    WipeOnExit wipeBytes(bytes);
    WipedBytes digest(EVP_MAX_MD_SIZE);
    unsigned int digestSize = 0;
    const CryptoApi& api = crypto();
    if (api.digest(bytes.constData(), size_t(bytes.size()), digest.data(), &digestSize, api.sha1(), nullptr)
            != 1
        || digestSize != 20)
        cipherFailed();
    std::memcpy(key.data(), digest.data(), 20);
    // Bytes 0 to 19 hold the digest, bytes 20 to 31 its first 12 bytes again.
    std::memcpy(key.data() + 20, digest.data(), kKeySize - 20);
}

void formIv(const unsigned char* nonce, WipedBytes& iv)
{
    // The 8 nonce bytes come first, then 8 zeros; both directions must build the IV alike.
    std::memcpy(iv.data(), nonce, kNonce);
    std::memset(iv.data() + kNonce, 0, kBlock - kNonce);
}

// CFB-8, for texts shorter than a block: the library's own mode, byte for byte the stored format's.
void cfb8(const WipedBytes& key, const WipedBytes& iv, const unsigned char* in, unsigned char* out, size_t n,
    bool decipher)
{
    const CryptoApi& api = crypto();
    const CipherContext ctx;
    const auto init = decipher ? api.decryptInit : api.encryptInit;
    int written = 0;
    // CFB-8 works byte by byte and adds no padding, so exactly n bytes must come out.
    if (!ctx.get() || init(ctx.get(), api.aes256Cfb8(), nullptr, key.data(), iv.data()) != 1
        || api.cipherUpdate(ctx.get(), out, &written, in, int(n)) != 1 || written != int(n))
        cipherFailed();
}

void xorBlock(const unsigned char* a, const unsigned char* b, unsigned char* out)
{
    for (size_t i = 0; i < kBlock; ++i)
        out[i] = a[i] ^ b[i];
}

// CBC over the whole blocks; a partial tail is handled by stealing, where Y is chained on
// C(m-1) (the value that produced X) and X's first d bytes come last.
void encipherBlocks(
    const BlockCipher& aes, const WipedBytes& iv, const unsigned char* plain, size_t n, unsigned char* out)
{
    // Needs n of at least 16, or m - 1 would wrap around. As an example, n = 40 gives m = 2 and d
    // = 8.
    const size_t m = n / kBlock;
    const size_t d = n % kBlock;
    WipedBytes chain(kBlock);
    WipedBytes work(kBlock);
    std::memcpy(chain.data(), iv.data(), kBlock);
    // Stops before the last whole block, which is treated apart; with m = 1 the loop does not run
    // and chain is still the IV.
    for (size_t i = 0; i + 1 < m; ++i) {
        xorBlock(plain + i * kBlock, chain.data(), work.data());
        aes.encrypt(work.data(), out + i * kBlock);
        std::memcpy(chain.data(), out + i * kBlock, kBlock);
    }
    const size_t last = (m - 1) * kBlock;
    xorBlock(plain + last, chain.data(), work.data());
    if (d == 0) {
        aes.encrypt(work.data(), out + last);
        return;
    }
    WipedBytes x(kBlock);
    aes.encrypt(work.data(), x.data());
    const unsigned char* tail = plain + m * kBlock;
    // The block enciphered last holds the d tail bytes and the rest of X, so only X's first d
    // bytes need storing. For n = 40, bytes 16 to 31 are this block and 32 to 39 the start of X:
    // 40 bytes again.
    for (size_t j = 0; j < kBlock; ++j)
        work[j] = (j < d ? tail[j] : x[j]) ^ chain[j];
    aes.encrypt(work.data(), out + last);
    std::memcpy(out + m * kBlock, x.data(), d);
}

void decipherBlocks(
    const BlockCipher& aes, const WipedBytes& iv, const unsigned char* body, size_t n, unsigned char* out)
{
    const size_t m = n / kBlock;
    const size_t d = n % kBlock;
    WipedBytes chain(kBlock);
    WipedBytes work(kBlock);
    std::memcpy(chain.data(), iv.data(), kBlock);
    // With a tail, the last whole block needs the stolen steps below; for n = 40 the loop takes
    // just the first block.
    const size_t whole = d == 0 ? m : m - 1;
    for (size_t i = 0; i < whole; ++i) {
        aes.decrypt(body + i * kBlock, work.data());
        xorBlock(work.data(), chain.data(), out + i * kBlock);
        // The chain is the cipher text, read after out is written, so body and out must not
        // overlap.
        std::memcpy(chain.data(), body + i * kBlock, kBlock);
    }
    if (d == 0)
        return;
    const size_t last = (m - 1) * kBlock;
    WipedBytes z(kBlock);
    aes.decrypt(body + last, work.data());
    // Undoes the last encipherment: z holds the d tail bytes, then bytes d to 15 of X.
    xorBlock(work.data(), chain.data(), z.data());
    std::memcpy(out + m * kBlock, z.data(), d);
    WipedBytes x(kBlock);
    std::memcpy(x.data(), body + m * kBlock, d);
    // X is whole again from its stored first d bytes and the rest found in z; deciphering it
    // against the same chain value gives the last whole plain block.
    std::memcpy(x.data() + d, z.data() + d, kBlock - d);
    aes.decrypt(x.data(), work.data());
    xorBlock(work.data(), chain.data(), out + last);
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0; // characters outside the alphabet are read as 'A'
}

// By hand: the stored format's own lenient reading, which no library decoder gives. Whole groups
// of four only; '=' ends its group, which then yields the whole bytes that its characters before
// the '=' carry. Trailing characters of a partial group are ignored.
size_t decodeBase64Lenient(const QByteArray& text, WipedBytes& out)
{
    size_t written = 0;
    const qsizetype groups = text.size() / 4;
    for (qsizetype g = 0; g < groups; ++g) {
        const char* group = text.constData() + g * 4;
        int chars = 0;
        unsigned long bits = 0;
        while (chars < 4 && group[chars] != '=') {
            // The four characters land at shifts 18, 12, 6 and 0 of a 24-bit group.
            bits |= static_cast<unsigned long>(base64Value(group[chars])) << (18 - 6 * chars);
            ++chars;
        }
        // 4, 3 or 2 characters give 3, 2 or 1 bytes, and a single one gives none. "TWE=" has 3:
        // bits is 0x4D6100, and the bytes 4D 61 are written.
        const int bytes = chars * 6 / 8;
        for (int b = 0; b < bytes; ++b)
            out[written++] = static_cast<unsigned char>(bits >> (16 - 8 * b));
    }
    return written;
}

} // namespace

void TEncrypt::setNonceSource(NonceSource source)
{
    nonceSource() = std::move(source);
}

QString TEncrypt::EncryptString(const QString& Valor)
{
    QByteArray plain = toAnsi(Valor);
    WipeOnExit wipePlain(plain);
    const size_t n = size_t(plain.size());
    // An empty text is stored as an empty text, without needing a passphrase.
    if (n == 0)
        return {};

    WipedBytes key(kKeySize);
    deriveKey(key);

    // Nonce and cipher text share one buffer: 5 bytes of text make a message of 13, stored as 20
    // Base64 characters.
    WipedBytes message(kNonce + n);
    drawNonce(message.data());
    WipedBytes iv(kBlock);
    formIv(message.data(), iv);
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    // Stealing needs at least one whole block to borrow from, which a shorter text lacks.
    if (n < kBlock)
        cfb8(key, iv, in, message.data() + kNonce, n, false);
    else
        encipherBlocks(BlockCipher(key), iv, in, n, message.data() + kNonce);

    // fromRawData does not copy, so message must stay alive until toBase64 has run.
    const QByteArray raw
        = QByteArray::fromRawData(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()));
    return QString::fromLatin1(raw.toBase64());
}

QString TEncrypt::DecryptString(const QString& Valor)
{
    const QByteArray text = toAnsi(Valor);
    // Three bytes for each group of four is the most the decoder can write, and this buffer cannot
    // grow.
    WipedBytes message(size_t(text.size() / 4) * 3);
    const size_t size = decodeBase64Lenient(text, message);
    // Anything without at least one byte after the nonce reads as an empty text, before the
    // passphrase is looked at.
    if (size <= kNonce)
        return {};

    WipedBytes key(kKeySize);
    deriveKey(key);

    WipedBytes iv(kBlock);
    formIv(message.data(), iv);
    const size_t n = size - kNonce;
    const unsigned char* body = message.data() + kNonce;
    WipedBytes plain(n);
    if (n < kBlock)
        cfb8(key, iv, body, plain.data(), n, true);
    else
        decipherBlocks(BlockCipher(key), iv, body, n, plain.data());

    // No copy of the plain bytes is made here; fromAnsi builds its own text from them before plain
    // is wiped.
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(plain.data()), qsizetype(n));
    return fromAnsi(raw);
}
