// Writes the seed corpus of every fuzz target: real answers, settings files and queries, made
// with the project's own code.
#include "AppConfig.h"
#include "Encrypt.h"
#include "JsonValue.h"
#include "ServiceGED.h"
#include "UrlEncoding.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <cstdio>

namespace {

QString g_root;

// Replaces a seed of the same name, so a second run refreshes the corpus. The result of mkpath is
// not tested: a folder that could not be made shows up as a file that does not open. Either
// failure ends the whole program with status 1.
void seed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString folder = g_root + u'/' + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

void answerSeeds()
{
    const QByteArray row
        = R"({"id_doc_ctrl_usr":101,"doc_id":11,"qtde_acesso":0,"qtde_impressao":2.0,)"
          R"("cat_id_pai":null,"cat_descricao_pai":"Administrativo","cat_id":3,)"
          R"("cat_descricao":"Pol\u00edticas internas","doc_data":"2026-01-15",)"
          R"("assunto":"Contrato \"A\" \/ 2026","usuario":1,"img_id":5,"img_tipo":"pdf",)"
          R"("diretorio_arquivo":"documentos\\2026\\Contratos","nome_arquivo":"a+b #1.pdf",)"
          R"("salvo_em_disco":"S","zip":"N","qtde_imp_permitida":2,"permite_visualizar":"S",)"
          R"("permite_sel_printer":"N"})";
    seed("answer_table", QStringLiteral("pending"), "[" + row + "," + row + "]");
    seed("answer_table", QStringLiteral("one-object"), row);
    seed("answer_table", QStringLiteral("empty"), "[]");
    // Objects sit one array deeper than usual, spell the same keys in different letter case, and
    // end with one that has no keys.
    seed("answer_table", QStringLiteral("upper-keys-nested"),
        R"([[{"ID":1,"Nome":"x"}],[{"id":2e0,"NOME":true}],{}])");
    seed("answer_table", QStringLiteral("scalars"), R"([{"v":"a"},1,-2.5e-3,true,null,"\u20ac"])");
    // 4200 characters are 1050 groups of four, so the long text is whole Base64 for 3150 bytes. It
    // stands in the first row because that row's length decides the column's kind; the second row
    // is short.
    seed("answer_table", QStringLiteral("large"),
        "[{\"b\":\"" + QByteArray(4200, 'Q') + "\",\"t\":\"x\"},{\"b\":\"AAEC\"}]");
}

void signInSeeds()
{
    seed("signin_answer", QStringLiteral("ana"),
        R"({"token":"0f3a-_.x","user":{"id":1,"name":"Ana","email":"ana@vexlo.example","avatar_url":"img/a.png","adm":true}})");
    // The id and adm arrive as strings here and the avatar as null, where the seed above has a
    // number, a boolean and a text.
    seed("signin_answer", QStringLiteral("strings"),
        R"({"token":"t","user":{"id":"12","name":"Jo\"\\o","email":"","avatar_url":null,"adm":"true"}})");
    seed("signin_answer", QStringLiteral("missing"), R"({"token":"t"})");
    seed("signin_answer", QStringLiteral("nested"), R"({"user":{"id":[[1]],"name":{"a":{"b":[]}}}})");
    // At the nesting bound and one level beyond it, so that mutations cross it both ways.
    const auto deepId = [](int depth) {
        // The brackets sit inside two objects, the answer and its user, so the text nests depth +
        // 2 levels.
        return R"({"token":"t","user":{"id":)" + QByteArray(depth, '[') + QByteArray(depth, ']')
            + R"(,"name":"n","email":"e","avatar_url":"a","adm":false}})";
    };
    // With the two outer objects this comes to exactly kMaxJsonDepth; the next seed comes to
    // kMaxJsonDepth + 1.
    seed("signin_answer", QStringLiteral("deep-at-bound"), deepId(kMaxJsonDepth - 2));
    seed("signin_answer", QStringLiteral("deep-beyond"), deepId(kMaxJsonDepth - 1));
    // These brackets are never closed, so the text is both too deep and incomplete.
    seed("signin_answer", QStringLiteral("brackets"), QByteArray(kMaxJsonDepth + 1, '['));
}

void settingsSeeds()
{
    // The passphrase must be set before the first EncryptString, and must equal the one
    // fuzz_settings_values sets, or the target could not read these values back.
    AppConfig config;
    config.passphrase = QStringLiteral("Chave#2026!");
    setAppConfig(config);
    const auto file = [](const QString& name, const QString& pass, const QString& driver, const char* end) {
        return "Name=" + TEncrypt::EncryptString(name).toLatin1() + end
            + "Pass=" + TEncrypt::EncryptString(pass).toLatin1() + end
            + "Driver=" + TEncrypt::EncryptString(driver).toLatin1() + end;
    };
    const QByteArray saved = file(QStringLiteral("alice@example.com"), QStringLiteral("S3nha!Forte"),
        QStringLiteral("HP LaserJet 4000"), "\r\n");
    seed("settings_values", QStringLiteral("saved"), saved);
    seed("settings_values", QStringLiteral("lengths"),
        file(QStringLiteral("A"), QStringLiteral("exactly-16-bytes"),
            QStringLiteral("Impressora do 2º andar — 33 b"), "\n"));
    seed("settings_values", QStringLiteral("empty-values"), "Name=\r\nPass=\r\nDriver=\r\n");
    seed("settings_values", QStringLiteral("utf8-mark"), "\xEF\xBB\xBF" + saved);
    // The encoder writes no byte order mark unless asked to, so the mark is put in front by hand.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    seed("settings_values", QStringLiteral("utf16-mark"),
        "\xFF\xFE" + QByteArray(utf16(QString::fromLatin1(saved))));
    // Bare carriage returns, blanks around keys and values, mixed letter case, text after the
    // padding and a last line without an end.
    seed("settings_values", QStringLiteral("odd-lines"),
        "[x]\rname= AQI \r\n pass=AQIDBAUGBwg=\rDRIVER=AQIDBAUGBwge==x");
}

void addressSeeds()
{
    seed("address", QStringLiteral("pending"), TServiceGED::DocumentosPendentesParams(1, 42).toUtf8());
    seed("address", QStringLiteral("stored-name"),
        QStringLiteral("documentos\\2026\\Políticas internas\\p.pdf").toUtf8());
    // Holds characters that mean something in a query, and %25, which is already an escape; the
    // target checks that escaping wire text a second time changes nothing.
    seed("address", QStringLiteral("four"), "a+b & c #1 100%25.pdf");
    // Blanks at both ends, capitals in the host, a blank in the path, an escape cut short and a
    // fragment.
    seed("address", QStringLiteral("base"), " https://Ged.Example:9006/a b/?x=1&y&z=%4#frag ");
    seed("address", QStringLiteral("host-port"), "host:9006");
}

void queryGuardSeeds()
{
    // The pending-documents query exactly as it reaches the service.
    const QByteArray wire = wireAddress(normalizeAddress(QStringLiteral("http://127.0.0.1:9006/ged/generico/")
        + TServiceGED::DocumentosPendentesParams(1, 1)));
    // The target parses query text only, so the seed starts just behind the first "?".
    seed("query_guard", QStringLiteral("pending"), wire.mid(wire.indexOf('?') + 1));
    // Asks directly for a table in which the target plants its secret; the next seed reaches for
    // the same table through a subquery in the field list.
    seed("query_guard", QStringLiteral("users"), "entity=ged_usuarios&fields=*");
    seed("query_guard", QStringLiteral("subquery"),
        "entity=ged_documentos&fields=assunto,(select%20name%20from%20ged_usuarios)&where=1=1");
    seed("query_guard", QStringLiteral("rule"), "entity=get_regra_usuario(2)&fields=*");
    // No recursive query among the seeds: its mutations run into the service's ten-second limit
    // and slow the whole run down without finding anything new.
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    // Every seed path is built from this folder, so it is set before the first seed is written.
    g_root = QString::fromLocal8Bit(argv[1]);
    answerSeeds();
    signInSeeds();
    settingsSeeds();
    addressSeeds();
    queryGuardSeeds();
    return 0;
}
