/*
 * Starts the document service as a child process and drives it over loopback with TConsumoAPI,
 * checking sign-in, the pending-documents query, downloads, print registration and the refusals of
 * each. initTestCase starts the shared m_service and keeps one bearer token per demo user;
 * client() then builds a request object from these, and the tests compare its answer with the demo
 * data. Qt Test runs the slots in declaration order and several depend on it: the list and
 * download tests need the untouched print counts that registration changes, the log test reads
 * what earlier requests left behind, and cleanStop ends the service. Tests of refused writes
 * compare a digest of the database files before and after the request.
 */
#include "ConsumoAPI.h"
#include "DocService.h"
#include "SignInToken.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {

// The pending-documents query as the client sends it, fragment for fragment.
// clang-format off
const char* const kEntity =
    " ged_doc_ctrl_usr ctrl left outer join ged_documentos doc on doc.doc_id = ctrl.doc_id"
    " left outer join ged_categorias cat on cat.cat_id = doc.cat_id"
    " left outer join ged_categorias catPai on catPai.cat_id = cat.cat_id_pai"
    " left outer join ged_imagens img on img.doc_id = doc.doc_id"
    " left outer join ged_empresas_usr eu on eu.id_empresa = ctrl.id_empresa and eu.usuario = ctrl.usuario"
    " left outer join ged_usuarios_cat uc on uc.id_empresa = ctrl.id_empresa and uc.usuario = ctrl.usuario and uc.cat_id = doc.cat_id"
    " left outer join get_regra_usuario(eu.id_regra_cad) ru on 1=1"
    " left outer join get_regra_usuario(coalesce(uc.id_regra_cad,0)) ruc on 1=1";
// The two rule lookups are chosen between here: ruc, the category's rule, wins when
// uc.id_regra_cad is above 0, otherwise ru, the company's rule, supplies limit, preview and
// printer choice. pendingQueryColumns expects the answer's columns in this order, so a change here
// has to be made there too.
const char* const kFields =
    "distinct ctrl.id_doc_ctrl_usr, ctrl.doc_id, ctrl.qtde_acesso, ctrl.qtde_impressao, cat.cat_id_pai,"
    "catPai.cat_descricao as cat_descricao_pai,cat.cat_id,cat.cat_descricao,doc.doc_data,doc.assunto,doc.usuario,"
    "img.img_id,img.img_tipo,img.diretorio_arquivo,img.nome_arquivo,img.salvo_em_disco,img.zip,"
    "iif(coalesce(uc.id_regra_cad,0)>0,ruc.qtde_impressao,ru.qtde_impressao) as qtde_imp_permitida,"
    "iif(coalesce(uc.id_regra_cad,0)>0,ruc.permite_visualizar,ru.permite_visualizar) as permite_visualizar,"
    "iif(coalesce(uc.id_regra_cad,0)>0,ruc.permite_sel_printer,ru.permite_sel_printer) as permite_sel_printer";
// Listing is more generous than the displayed limit: a record stays when either rule still has
// room or has limit 0, meaning no limit. Record 104 has count 1, category limit 1 and company
// limit 2, so 1 < 2 lists it although the allowed column shows 1. Where there is no category rule,
// the ruc comparisons must not come out true, or a used-up record such as 106 would stay listed.
const char* const kWhere =
    "(ctrl.id_empresa = %1) and (ctrl.usuario = %2) and"
    " (((ctrl.qtde_impressao < ru.qtde_impressao) or (ru.qtde_impressao=0)) or"
    " ((ctrl.qtde_impressao < ruc.qtde_impressao) or (ruc.qtde_impressao=0)))";
// clang-format on

QString pendingParams(int company, int user)
{
    // Company and user go in first, as numbers, so the finished where text has no place markers
    // left when it becomes an argument below.
    const QString where = QString::fromLatin1(kWhere).arg(company).arg(user);
    // The three-argument form of arg() fills the markers in one pass, so a percent sign inside an
    // inserted fragment is not taken for a marker. The blanks before the ampersands belong to the
    // request as the client sends it.
    return QStringLiteral("?entity=%1 &fields=%2 &where=%3")
        .arg(QString::fromLatin1(kEntity), QString::fromLatin1(kFields), where);
}

// Takes its arguments in the order entity, fields, where, the same order as the columns of
// writesRefused_data. The texts are inserted as they are, without any escaping, so a caller
// decides what reaches the client.
QString genericParams(const QString& entity, const QString& fields, const QString& where)
{
    return QStringLiteral("?entity=%1&fields=%2&where=%3").arg(entity, fields, where);
}

// One line per row with what the rules decide: id|file|prints|allowed|preview|printer choice.
QStringList ruleLines(const QJsonArray& rows, int onlyId = 0)
{
    // Reduces each row to one comparable string, so that a failed comparison shows the record and
    // the rule at once. A record with two stored files gives two lines with the same id, as 101
    // does.
    QStringList lines;
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        const int id = row.value("id_doc_ctrl_usr").toInt();
        // An onlyId of 0 keeps the whole list, which works because the demo record ids start above
        // 0.
        if (onlyId && id != onlyId)
            continue;
        // The allowed count is written as null when the service sends JSON null. toInt() alone
        // would turn that into 0, which stands for a rule without limit, and the two cases could
        // no longer be told apart.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(id)
                     .arg(row.value("nome_arquivo").toString())
                     .arg(row.value("qtde_impressao").toInt())
                     .arg(row.value("qtde_imp_permitida").isNull()
                             ? QStringLiteral("null")
                             : QString::number(row.value("qtde_imp_permitida").toInt()))
                     .arg(row.value("permite_visualizar").toString(),
                         row.value("permite_sel_printer").toString());
    }
    // The query has no order by, so the order of rows is not promised. Sorting makes the result
    // comparable, and expected lists have to be written in sorted order: contrato-anexo-i.pdf
    // before contrato-prestacao-servicos.pdf.
    lines.sort();
    return lines;
}

}

// The real request client against the real substitute service on a loopback port.
class TestDocService : public QObject {
    Q_OBJECT

private slots:
    // A failure in here makes Qt Test skip the test functions, so they can rely on a running
    // service and two tokens. New slots that need the original print counts belong before
    // registration, and slots that use m_service belong before cleanStop.
    void initTestCase();
    void signIn_data();
    void signIn();
    void pendingQuery_data();
    void pendingQuery();
    void pendingQueryColumns();
    void download();
    void downloadRefused_data();
    void downloadRefused();
    void registration();
    void registrationOfAnotherUsersRecord();
    void refusedTokens_data();
    void refusedTokens();
    void expiredBearer();
    void writesRefused_data();
    void writesRefused();
    void logWithoutSecrets();
    void documentPage_data();
    void documentPage();
    void cleanStop();
    void startFailureIsReported();

private:
    std::unique_ptr<TConsumoAPI> client(tpDados kind, const QString& params, const QString& token) const;
    QJsonArray query(const QString& params, const QString& token);
    QByteArray databaseDigest() const;

    // One service and one database serve the whole run, so a change made by one slot is seen by
    // the later ones. Tests that need other start options create a DocServiceProcess of their own.
    DocServiceProcess m_service;
    QString m_ana;
    QString m_bruno;
};

// Gives each request a fresh object, so the status and text read afterwards belong to that request
// alone. It fills in the right company token of m_service; refusedTokens overwrites it afterwards.
// An empty token stands for a client that has not signed in.
std::unique_ptr<TConsumoAPI> TestDocService::client(
    tpDados kind, const QString& params, const QString& token) const
{
    auto api = std::make_unique<TConsumoAPI>();
    api->setBaseURL(m_service.baseUrl());
    api->setTokenCompany(m_service.companyToken());
    api->setTokenAuth(token);
    api->setTipoConsulta(kind);
    api->setParams(params);
    return api;
}

// Returns the rows already parsed. A failed request also yields an empty array and leaves just a
// warning in the test output, so tests that must tell a failure from an empty list call client()
// and check Get() themselves, as pendingQuery does.
QJsonArray TestDocService::query(const QString& params, const QString& token)
{
    auto api = client(tGedGenerico, params, token);
    if (!api->Get()) {
        qWarning("generic query failed with status %d: %s", api->Response().status,
            qPrintable(api->ResponseString()));
        return {};
    }
    return QJsonDocument::fromJson(api->ResponseString().toUtf8()).array();
}

QByteArray TestDocService::databaseDigest() const
{
    // In WAL mode a write lands in the -wal file first.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Both files go into one hash, and one that does not exist is passed over. A file that exists
    // but cannot be opened gives an empty result instead, which no real digest equals, since
    // SHA-256 has 32 bytes. The comparison is of bytes, not rows, so it also notices changes that
    // no query would show.
    for (const char* name : { "docservice.sqlite3", "docservice.sqlite3-wal" }) {
        QFile file(QDir(m_service.dataDir()).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
        else if (file.exists())
            return {};
    }
    return hash.result();
}

void TestDocService::initTestCase()
{
    // The start has to come first: the address is known and sign-in is possible only once the
    // service runs.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(m_service.baseUrl().startsWith("http://127.0.0.1:"));
    m_ana = signInToken(m_service, QString::fromLatin1(DocServiceProcess::kAna));
    m_bruno = signInToken(m_service, QString::fromLatin1(DocServiceProcess::kBruno));
    QVERIFY(!m_ana.isEmpty());
    QVERIFY(!m_bruno.isEmpty());
}

// The rows for refused sign-ins carry 0 and false as fillers, because signIn returns before it
// looks at id and adm. The capitals row expects the e-mail to match regardless of case, while the
// row with the password in capitals expects a refusal. A colon also separates user from password
// in Basic credentials, so that row puts the separator inside the password and expects an ordinary
// 401.
void TestDocService::signIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("adm");

    QTest::newRow("ana") << "ana@vexlo.example"
                         << "vexlo-demo" << true << 1 << true;
    QTest::newRow("bruno") << "bruno@vexlo.example"
                           << "vexlo-demo" << true << 2 << false;
    QTest::newRow("e-mail in capitals") << "ANA@vexlo.example"
                                        << "vexlo-demo" << true << 1 << true;
    QTest::newRow("wrong password") << "ana@vexlo.example"
                                    << "vexlo-demo2" << false << 0 << false;
    QTest::newRow("password of another case") << "ana@vexlo.example"
                                              << "VEXLO-DEMO" << false << 0 << false;
    QTest::newRow("unknown user") << "carla@vexlo.example"
                                  << "vexlo-demo" << false << 0 << false;
    QTest::newRow("empty") << ""
                           << "" << false << 0 << false;
    QTest::newRow("colon in password") << "ana@vexlo.example"
                                       << "vexlo:demo" << false << 0 << false;
}

void TestDocService::signIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(int, id);
    QFETCH(bool, adm);

    auto api = client(tGedLogin, {}, {});
    QCOMPARE(api->Login(user, password), accepted);
    if (!accepted) {
        // Wrong password, unknown user and empty input share one expected status, so the answer
        // does not reveal which e-mails exist.
        QCOMPARE(api->Response().status, 401);
        QVERIFY(!api->ResponseString().contains("token"));
        return;
    }
    const QJsonObject answer = QJsonDocument::fromJson(api->ResponseString().toUtf8()).object();
    const QString token = answer.value("token").toString();
    // At least 128 random bits, in characters the login dialog stores unchanged.
    QVERIFY(token.size() >= 32);
    // Each hexadecimal digit carries 4 bits, so the 32 characters required above give 32 x 4 = 128
    // bits.
    QVERIFY(QRegularExpression("^[0-9a-f]+$").match(token).hasMatch());
    // Ana and Bruno already signed in during initTestCase. A further sign-in has to produce a new
    // token rather than hand out the one in use.
    QVERIFY(token != m_ana && token != m_bruno);
    const QJsonObject u = answer.value("user").toObject();
    QCOMPARE(u.value("id").toInt(), id);
    QCOMPARE(u.value("email").toString(), user.toLower());
    QVERIFY(!u.value("name").toString().isEmpty());
    QVERIFY(u.value("avatar_url").isString());
    QCOMPARE(u.value("adm").toBool(), adm);
    // toBool() gives false for a missing or non-boolean value, which would satisfy the comparison
    // above for Bruno. This check makes sure the field really is a JSON boolean.
    QVERIFY(u.value("adm").isBool());
}

// Expected lines use the format of ruleLines: id, file, prints so far, allowed prints, preview,
// printer choice. They describe the demo data before any print is registered. Bruno's record 203
// shows the category rule at work: 3 prints are over his company limit of 1, but the category's
// limit 0 keeps the record listed and is the limit shown.
void TestDocService::pendingQuery_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("record"); // 0: the whole list of the user
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ana: company rule, limit 2, two stored files")
        << 1 << 101
        << QStringList { "101|contrato-anexo-i.pdf|0|2|S|S", "101|contrato-prestacao-servicos.pdf|0|2|S|S" };
    QTest::newRow("ana: preview denied") << 1 << 102 << QStringList { "102|politica-seguranca.pdf|1|3|N|S" };
    QTest::newRow("ana: printer choice denied") << 1 << 103 << QStringList { "103|nf-2026-0815.pdf|0|2|S|N" };
    QTest::newRow("ana: category limit 1 used, company rule still has room")
        << 1 << 104 << QStringList { "104|relatorio-anual.pdf|1|1|S|S" };
    QTest::newRow("ana: no limit") << 1 << 105 << QStringList { "105|manual-operador.pdf|5|0|S|S" };
    QTest::newRow("ana: limit 2 used up") << 1 << 106 << QStringList {};
    QTest::newRow("ana: category limit 1 overrides company limit 2")
        << 1 << 107 << QStringList { "107|tabela-precos-2026.pdf|0|1|S|S" };
    QTest::newRow("ana: the whole list")
        << 1 << 0
        << QStringList { "101|contrato-anexo-i.pdf|0|2|S|S", "101|contrato-prestacao-servicos.pdf|0|2|S|S",
               "102|politica-seguranca.pdf|1|3|N|S", "103|nf-2026-0815.pdf|0|2|S|N",
               "104|relatorio-anual.pdf|1|1|S|S", "105|manual-operador.pdf|5|0|S|S",
               "107|tabela-precos-2026.pdf|0|1|S|S" };
    QTest::newRow("bruno: company limit 1")
        << 2 << 201
        << QStringList { "201|contrato-anexo-i.pdf|0|1|S|S", "201|contrato-prestacao-servicos.pdf|0|1|S|S" };
    QTest::newRow("bruno: limit 1 already used") << 2 << 202 << QStringList {};
    QTest::newRow("bruno: category without limit overrides company limit 1")
        << 2 << 203 << QStringList { "203|tabela-precos-2026.pdf|3|0|S|S" };
    QTest::newRow("bruno: the whole list")
        << 2 << 0
        << QStringList { "201|contrato-anexo-i.pdf|0|1|S|S", "201|contrato-prestacao-servicos.pdf|0|1|S|S",
               "203|tabela-precos-2026.pdf|3|0|S|S" };
    QTest::newRow("unknown user") << 77 << 0 << QStringList {};
}

void TestDocService::pendingQuery()
{
    QFETCH(int, user);
    QFETCH(int, record);
    QFETCH(QStringList, expected);

    // The request always asks for the user's full list, and the record number narrows it
    // afterwards in ruleLines. A row with an empty expectation therefore shows that the record is
    // absent from the list, not that a filter in the query removed it.
    auto api = client(tGedGenerico, pendingParams(1, user), m_ana);
    QVERIFY2(api->Get(), qPrintable(api->ResponseString()));
    const QJsonDocument answer = QJsonDocument::fromJson(api->ResponseString().toUtf8());
    QVERIFY(answer.isArray());
    QCOMPARE(ruleLines(answer.array(), record), expected);
    // Applies to the unknown user, whose whole list is empty. The raw text has to be an empty JSON
    // array, because null or an error object would also have left ruleLines with nothing.
    if (expected.isEmpty() && record == 0)
        QCOMPARE(api->ResponseString(), QStringLiteral("[]"));
}

// Checks the shape of the answer rather than its values: names, order, number and JSON types of
// the columns.
void TestDocService::pendingQueryColumns()
{
    const QJsonArray rows = query(pendingParams(1, 1), m_ana);
    QVERIFY(!rows.isEmpty());
    const QStringList columns { "id_doc_ctrl_usr", "doc_id", "qtde_acesso", "qtde_impressao", "cat_id_pai",
        "cat_descricao_pai", "cat_id", "cat_descricao", "doc_data", "assunto", "usuario", "img_id",
        "img_tipo", "diretorio_arquivo", "nome_arquivo", "salvo_em_disco", "zip", "qtde_imp_permitida",
        "permite_visualizar", "permite_sel_printer" };
    // The JSON text keeps the service's column order; QJsonObject would sort the keys.
    auto api = client(tGedGenerico, pendingParams(1, 1), m_ana);
    QVERIFY(api->Get());
    const QString text = api->ResponseString();
    qsizetype at = 0;
    for (const QString& column : columns) {
        // The quotes and colon around the name keep cat_id from matching inside cat_id_pai. Each
        // search starts at the previous match and has to end beyond it, so a column that is
        // missing (-1) or out of order fails with its name.
        const qsizetype next = text.indexOf('"' + column + "\":", at);
        QVERIFY2(next > at, qPrintable(column));
        at = next;
    }
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        // The search above proves that the 20 names are present; the equal size proves that the
        // row has no others.
        QCOMPARE(row.size(), columns.size());
        // Numbers have to arrive as JSON numbers. A quoted "2" would be read by toInt() as 0 and
        // so look like a record without prints.
        QVERIFY(row.value("id_doc_ctrl_usr").isDouble());
        QVERIFY(row.value("qtde_impressao").isDouble());
        QVERIFY(row.value("assunto").isString());
        QVERIFY(row.value("cat_descricao").isString());
    }
    // Another company's records are not listed to this one.
    QCOMPARE(query(pendingParams(2, 1), m_ana), QJsonArray());
}

// Follows the client's path from the list to the file: folder and name come from a row of the
// query, and the received bytes are compared with the file in the service's storage folder.
void TestDocService::download()
{
    const QJsonArray rows = query(pendingParams(1, 1), m_ana);
    // Seven rows come from six records, since 101 has two files and 106 is used up. Once
    // registration has run, 104 is gone and this number no longer holds.
    QCOMPARE(rows.size(), 7);
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        const QString folder = row.value("diretorio_arquivo").toString();
        const QString name = row.value("nome_arquivo").toString();
        auto api = client(tgedDownLoad, "?nomearquivo=" + folder + "\\" + name, m_ana);
        const std::unique_ptr<QBuffer> stream = api->GetStream();
        QVERIFY2(stream, qPrintable(name));
        // The database stores folders with backslashes, which the request keeps, while the local
        // path needs slashes. The copy of folder is there because replace() changes the string it
        // is called on.
        QFile stored(QDir(m_service.storageDir()).filePath(QString(folder).replace('\\', '/') + '/' + name));
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
        const QByteArray bytes = stored.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // Comparing the sizes first reports two readable numbers when a download is cut short; the
        // contents are then compared without printing them.
        QCOMPARE(stream->data().size(), bytes.size());
        QVERIFY(stream->data() == bytes);
    }
}

// Names that point outside the storage folder or at something that is not a file. In
// documentos\..\..\docservice.sqlite3 the first pair of dots undoes documentos and the second
// climbs one level above the storage folder. %2E%2E is the percent-encoded form of two dots.
void TestDocService::downloadRefused_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("missing file") << "documentos\\2026\\Contratos\\nada.pdf";
    QTest::newRow("the database") << "..\\docservice.sqlite3";
    QTest::newRow("up and out") << "documentos\\..\\..\\docservice.sqlite3";
    QTest::newRow("slashes up") << "documentos/../../service.log";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive letter") << "C:\\Windows\\win.ini";
    QTest::newRow("network path") << "\\\\server\\share\\a.pdf";
    QTest::newRow("escaped dots") << "%2E%2E\\docservice.sqlite3";
    QTest::newRow("a folder") << "documentos\\2026";
    QTest::newRow("nothing") << "";
}

void TestDocService::downloadRefused()
{
    QFETCH(QString, name);
    auto api = client(tgedDownLoad, "?nomearquivo=" + name, m_ana);
    QVERIFY(!api->GetStream());
    // The status is the same 404 for a file that is missing, a folder and a path that leads out,
    // so the answer does not tell which of them exist.
    QCOMPARE(api->Response().status, 404);
}

void TestDocService::registration()
{
    // Reads the count straight from the control table, because a used-up record disappears from
    // the pending list. Anything but exactly one row gives -1, so a failed query cannot pass for a
    // count of 0.
    auto countOf = [this](int record) {
        const QJsonArray rows = query(genericParams("ged_doc_ctrl_usr", "qtde_impressao",
                                          QStringLiteral("id_doc_ctrl_usr = %1").arg(record)),
            m_ana);
        return rows.size() == 1 ? rows.first().toObject().value("qtde_impressao").toInt() : -1;
    };
    const int before = countOf(105);
    QCOMPARE(before, 5);

    auto api = client(tGedAdionaImpressaoDocumento, "?id=105", m_ana);
    // Post() returns the id of the registered record on success and -1 on refusal, which is why
    // the expected value repeats the id in the request.
    QCOMPARE(api->Post("{}"), 105);
    QCOMPARE(countOf(105), before + 1);
    QCOMPARE(
        ruleLines(query(pendingParams(1, 1), m_ana), 105), QStringList { "105|manual-operador.pdf|6|0|S|S" });

    // 107 (category limit 1) stays listed after its print while the company rule has room;
    // 104 leaves the list once both rules are used up.
    auto first = client(tGedAdionaImpressaoDocumento, "?id=107", m_ana);
    // Record 107 goes from 0 to 1 print: 1 < 1 fails for the category, 1 < 2 holds for the
    // company, so it stays.
    QCOMPARE(first->Post("{}"), 107);
    QCOMPARE(ruleLines(query(pendingParams(1, 1), m_ana), 107),
        QStringList { "107|tabela-precos-2026.pdf|1|1|S|S" });
    auto last = client(tGedAdionaImpressaoDocumento, "?id=104", m_ana);
    // Record 104 goes from 1 to 2 prints: neither 2 < 1 nor 2 < 2 holds, so it leaves the list.
    QCOMPARE(last->Post("{}"), 104);
    QCOMPARE(ruleLines(query(pendingParams(1, 1), m_ana), 104), QStringList {});

    auto unknown = client(tGedAdionaImpressaoDocumento, "?id=999", m_ana);
    QCOMPARE(unknown->Post("{}"), -1);
    QCOMPARE(unknown->Response().status, 404);
    // The id decodes to "1 or 1=1". It has to be refused as not being a number, with 400, whereas
    // a well-formed id without a record gives 404.
    auto notNumber = client(tGedAdionaImpressaoDocumento, "?id=1%20or%201=1", m_ana);
    QCOMPARE(notNumber->Post("{}"), -1);
    QCOMPARE(notNumber->Response().status, 400);
}

// Record 101 belongs to Ana and Bruno's token is valid, so the refusal rests on ownership. He gets
// the same 404 as for an id that does not exist, and the digest shows that no print was counted.
void TestDocService::registrationOfAnotherUsersRecord()
{
    const QByteArray before = databaseDigest();
    auto api = client(tGedAdionaImpressaoDocumento, "?id=101", m_bruno);
    QCOMPARE(api->Post("{}"), -1);
    QCOMPARE(api->Response().status, 404);
    QCOMPARE(databaseDigest(), before);
}

// The wrong company token has 24 characters, like the right one, so a check of the length alone
// would let it through. The made-up bearer is likewise 64 hexadecimal digits, the alphabet of a
// real token. The kind of request is kept as an int and cast back in the test.
void TestDocService::refusedTokens_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("companyToken");
    QTest::addColumn<QString>("bearer"); // "ana" for Ana's valid token

    const int generic = tGedGenerico;
    QTest::newRow("query, wrong company token") << generic << "VEXLO-OTHER-COMPANY-TOKN"
                                                << "ana";
    QTest::newRow("query, no company token") << generic << ""
                                             << "ana";
    QTest::newRow("query, company token with a blank added") << generic << "VEXLO-DEMO-COMPANY-TOKEN "
                                                             << "ana";
    QTest::newRow("query, no bearer") << generic << "VEXLO-DEMO-COMPANY-TOKEN"
                                      << "";
    QTest::newRow("query, made-up bearer")
        << generic << "VEXLO-DEMO-COMPANY-TOKEN"
        << "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    QTest::newRow("query, company token as bearer") << generic << "VEXLO-DEMO-COMPANY-TOKEN"
                                                    << "VEXLO-DEMO-COMPANY-TOKEN";
    QTest::newRow("download, no bearer") << int(tgedDownLoad) << "VEXLO-DEMO-COMPANY-TOKEN"
                                         << "";
    QTest::newRow("registration, no bearer")
        << int(tGedAdionaImpressaoDocumento) << "VEXLO-DEMO-COMPANY-TOKEN"
        << "";
    QTest::newRow("registration, wrong company token")
        << int(tGedAdionaImpressaoDocumento) << "VEXLO-OTHER-COMPANY-TOKN"
        << "ana";
    QTest::newRow("sign-in, wrong company token") << int(tGedLogin) << "VEXLO-OTHER-COMPANY-TOKN"
                                                  << "";
    QTest::newRow("sign-in, no company token") << int(tGedLogin) << ""
                                               << "";
}

void TestDocService::refusedTokens()
{
    QFETCH(int, kind);
    QFETCH(QString, companyToken);
    QFETCH(QString, bearer);

    const QByteArray before = databaseDigest();
    const QString token = bearer == "ana" ? m_ana : bearer;
    auto api = client(static_cast<tpDados>(kind), {}, token);
    api->setTokenCompany(companyToken);
    // Apart from its tokens each request is a good one: the right password, an existing file,
    // Ana's own record 102. The 401 can therefore come only from the tokens, and the unchanged
    // digest shows that the refusal came before any write.
    switch (kind) {
    case tGedLogin:
        QVERIFY(!api->Login(DocServiceProcess::kAna, DocServiceProcess::kDemoPassword));
        break;
    case tGedGenerico:
        api->setParams(pendingParams(1, 1));
        QVERIFY(!api->Get());
        break;
    case tgedDownLoad:
        api->setParams("?nomearquivo=documentos\\2026\\Manuais\\manual-operador.pdf");
        QVERIFY(!api->GetStream());
        break;
    case tGedAdionaImpressaoDocumento:
        api->setParams("?id=102");
        QCOMPARE(api->Post("{}"), -1);
        break;
    }
    QCOMPARE(api->Response().status, 401);
    QCOMPARE(databaseDigest(), before);
}

void TestDocService::expiredBearer()
{
    DocServiceProcess shortLived;
    DocServiceProcess::Options options;
    // A lifetime of 0 seconds makes a token expire as soon as it is issued, so the test needs no
    // waiting. Sign-in itself still succeeds. client() is tied to m_service, so the requests to
    // this second service are set up by hand.
    options.extraArgs = QStringList { "--token-ttl", "0" };
    QVERIFY2(shortLived.start(options), qPrintable(shortLived.errorString()));

    TConsumoAPI login;
    login.setBaseURL(shortLived.baseUrl());
    login.setTokenCompany(shortLived.companyToken());
    login.setTipoConsulta(tGedLogin);
    QVERIFY(login.Login(DocServiceProcess::kAna, DocServiceProcess::kDemoPassword));
    const QString token
        = QJsonDocument::fromJson(login.ResponseString().toUtf8()).object().value("token").toString();
    QVERIFY(!token.isEmpty());

    TConsumoAPI api;
    api.setBaseURL(shortLived.baseUrl());
    api.setTokenCompany(shortLived.companyToken());
    api.setTokenAuth(token);
    api.setTipoConsulta(tGedGenerico);
    api.setParams(pendingParams(1, 1));
    QVERIFY(!api.Get());
    QCOMPARE(api.Response().status, 401);

    // A token of one service run means nothing to another database.
    auto other = client(tGedGenerico, pendingParams(1, 1), token);
    QVERIFY(!other->Get());
    QCOMPARE(other->Response().status, 401);
}

// Three groups of requests: a second statement behind a semicolon, reads of tables outside the
// permitted ones, and costly or dangerous functions. The fields text "1 from ged_categorias;
// delete from ged_imagens; select 1" is cut so that each piece stays valid SQL between a leading
// select and a following from. In the union row 1=0 empties the first half, so any row returned
// would be an e-mail.
void TestDocService::writesRefused_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("where");

    const QString ctrl = "ged_doc_ctrl_usr";
    QTest::newRow("second statement: delete") << ctrl << "*"
                                              << "1=1; delete from ged_doc_ctrl_usr";
    QTest::newRow("second statement: update") << ctrl << "*"
                                              << "1=1; update ged_doc_ctrl_usr set qtde_impressao = 0";
    QTest::newRow("second statement: insert") << ctrl << "*"
                                              << "1=1; insert into ged_categorias values (99, null, 'x')";
    QTest::newRow("second statement: drop") << ctrl << "*"
                                            << "1=1; drop table ged_categorias";
    QTest::newRow("second statement after a comment") << ctrl << "*"
                                                      << "1=1 /* x */ ; delete from ged_imagens";
    QTest::newRow("second statement in fields")
        << ctrl << "1 from ged_categorias; delete from ged_imagens; select 1"
        << "1=1";
    QTest::newRow("attach") << ctrl << "*"
                            << "1=1; attach database 'x.sqlite3' as x";
    QTest::newRow("vacuum into") << ctrl << "*"
                                 << "1=1; vacuum into 'copy.sqlite3'";
    QTest::newRow("pragma") << ctrl << "*"
                            << "1=1; pragma journal_mode = off";
    QTest::newRow("users") << "ged_usuarios"
                           << "email, senha_hash"
                           << "1=1";
    QTest::newRow("users by union") << "ged_categorias"
                                    << "cat_descricao"
                                    << "1=0 union select email from ged_usuarios";
    QTest::newRow("tokens in a subquery") << ctrl << "*"
                                          << "exists (select 1 from ged_tokens)";
    QTest::newRow("rule table directly") << "ged_regras_impressao"
                                         << "*"
                                         << "1=1";
    QTest::newRow("schema") << "sqlite_master"
                            << "sql"
                            << "1=1";
    QTest::newRow("table info of users") << "pragma_table_info('ged_usuarios')"
                                         << "name"
                                         << "1=1";
    QTest::newRow("extension loading") << ctrl << "load_extension('libx')"
                                       << "1=1";
    QTest::newRow("huge value") << ctrl << "zeroblob(2000000000)"
                                << "1=1";
    QTest::newRow("no entity") << ""
                               << "*"
                               << "1=1";
}

void TestDocService::writesRefused()
{
    QFETCH(QString, entity);
    QFETCH(QString, fields);
    QFETCH(QString, where);

    // The digest is taken before the pending list is read, so that ordinary query has to leave the
    // files unchanged as well.
    const QByteArray before = databaseDigest();
    const QStringList pendingBefore = ruleLines(query(pendingParams(1, 1), m_ana));
    QVERIFY(!before.isEmpty());

    auto api = client(tGedGenerico, genericParams(entity, fields, where), m_ana);
    QVERIFY(!api->Get());
    QCOMPARE(api->Response().status, 400);
    QVERIFY(QJsonDocument::fromJson(api->ResponseString().toUtf8()).object().contains("error"));
    // The users row asks for senha_hash. The error text must not carry a stored hash, which the
    // name of its derivation function would give away.
    QVERIFY(!api->ResponseString().contains("pbkdf2", Qt::CaseInsensitive));

    QCOMPARE(databaseDigest(), before);
    QCOMPARE(ruleLines(query(pendingParams(1, 1), m_ana)), pendingBefore);
    // The vacuum row would leave this copy beside the database, where the digest of the two
    // database files would not notice it.
    QVERIFY(!QFile::exists(QDir(m_service.dataDir()).filePath("copy.sqlite3")));
    // Signing in once more shows that the users table still works after the attempt.
    QVERIFY(!signInToken(m_service, QString::fromLatin1(DocServiceProcess::kBruno)).isEmpty());
}

// Reads the log that earlier slots filled, so it proves little when run alone: pendingQuery leaves
// the 200 line, signIn the login line and downloadRefused the 404 line. Parameters are expected by
// name without their values. The multiline option lets the pattern match one whole line of the
// log.
void TestDocService::logWithoutSecrets()
{
    QFile log(QDir(m_service.dataDir()).filePath("service.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(QRegularExpression(
        R"(^GET /ged/generico/\?entity&fields&where 200 \d+ms$)", QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(text))
                .hasMatch());
    QVERIFY(text.contains("POST /ged/login 200 "));
    QVERIFY(text.contains("GET /fileserver/download/?nomearquivo 404 "));
    // Each of these texts was part of an earlier request, as a token, password, header, table name
    // or file name, so finding one means that a value reached the log.
    for (const QByteArray& secret : { m_ana.toLatin1(), m_bruno.toLatin1(), QByteArray("vexlo-demo"),
             QByteArray("VEXLO-DEMO-COMPANY-TOKEN"), QByteArray("Basic "), QByteArray("ged_usuarios"),
             QByteArray("manual-operador") })
        QVERIFY2(!text.contains(secret), secret.constData());
}

void TestDocService::documentPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("part");

    // What a phone opens from a sheet's code: no company token, no sign-in.
    QTest::newRow("a document") << "/documento/2"
                                << "200"
                                << "<h1>Política de segurança da informação</h1>";
    QTest::newRow("its control records") << "/documento/8"
                                         << "200"
                                         << "Registros de controle: 2";
    QTest::newRow("no such document") << "/documento/999"
                                      << "404"
                                      << "no such document";
    // Only a purely numeric id opens the public page. 2x is no such id, so the request meets the
    // ordinary demand for a company token.
    QTest::newRow("not a number") << "/documento/2x"
                                  << "401"
                                  << "company token refused";
}

void TestDocService::documentPage()
{
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(QString, part);
    QProcess curl;
    // curl sends neither company token nor bearer, as a phone would. The -w option appends a line
    // break and the status after the page, so the text behind the last line break is the status
    // and the rest is the body. If curl cannot be started, the wait below fails.
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("\n%{http_code}"),
            m_service.baseUrl() + path });
    QVERIFY(curl.waitForFinished(30000));
    const QString answer = QString::fromUtf8(curl.readAllStandardOutput());
    QCOMPARE(answer.section(u'\n', -1), status);
    QVERIFY2(answer.contains(part), qPrintable(answer));
}

void TestDocService::cleanStop()
{
    // A sanitizer build reports leaks and errors of the service through its exit code.
    QVERIFY(m_service.stop());
}

// Without demo data and without a company token the service must refuse to start. The reason it
// gives has to reach errorString(), and baseUrl() has to stay empty so that nobody takes the
// service for running.
void TestDocService::startFailureIsReported()
{
    DocServiceProcess service;
    DocServiceProcess::Options options;
    options.demo = false;
    options.companyToken.clear();
    QVERIFY(!service.start(options));
    QVERIFY2(
        service.errorString().contains("--company-token is required"), qPrintable(service.errorString()));
    QVERIFY(service.baseUrl().isEmpty());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDocService)
#include "tst_docservice.moc"
