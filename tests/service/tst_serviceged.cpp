/*
 * Runs the TServiceGED operations against two kinds of server: a document service process that
 * initTestCase starts once, and a RawHttpPeer that plays back scripted replies and records what
 * reached it. The operations take the service address and both tokens from the global gv(), so a
 * test calls pointAt before it uses them. The service process keeps its print counts and stored
 * files from one test to the next, so a test that changes them affects those that run later.
 */
#include "DocService.h"
#include "GV.h"
#include "JsonTable.h"
#include "RawHttpPeer.h"
#include "ServiceGED.h"
#include "SignInToken.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

namespace {

// pendingList compares order as well as names, so a column added, dropped or moved in the
// service's answer has to be changed here too.
const QStringList kPendingColumns = { "id_doc_ctrl_usr", "doc_id", "qtde_acesso", "qtde_impressao",
    "cat_id_pai", "cat_descricao_pai", "cat_id", "cat_descricao", "doc_data", "assunto", "usuario", "img_id",
    "img_tipo", "diretorio_arquivo", "nome_arquivo", "salvo_em_disco", "zip", "qtde_imp_permitida",
    "permite_visualizar", "permite_sel_printer" };

// Sets all three globals together because they outlive a test: a value left out would still be the
// one the test before had set.
void pointAt(const QString& baseUrl, const QString& companyToken, const QString& token)
{
    gv().setBaseURL(baseUrl);
    gv().setTokenCompany(companyToken);
    gv().setTokenAuth(token);
}

// Duplicates stay, so a control record with two files gives its id twice, and sorting makes a
// comparison independent of the row order. The walk moves the table's cursor, which is put back on
// the first row at the end.
QList<int> sortedIds(TFDMemTable& table)
{
    QList<int> ids;
    for (table.First(); !table.Eof(); table.Next())
        ids << table.FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger();
    std::sort(ids.begin(), ids.end());
    table.First();
    return ids;
}

// Moves to the first row of the control record; false when it is not listed.
bool locate(TFDMemTable& table, int idDocCtrlUsr)
{
    // The scan starts again from the first row, so a lookup does not depend on where the previous
    // one left the cursor. A miss leaves the cursor at the end of the table.
    for (table.First(); !table.Eof(); table.Next()) {
        if (table.FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger() == idDocCtrlUsr)
            return true;
    }
    return false;
}

// A port nothing listens on: one a peer had, after the peer is gone.
quint16 closedPort()
{
    // The port is read while the peer still holds it; the peer is destroyed once the return value
    // has been taken.
    RawHttpPeer peer;
    return peer.port();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with the _data suffix runs
// before the slot of the same name and fills the rows it is repeated for.
class TestServiceGED : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void login_data();
    void login();
    void pendingList_data();
    void pendingList();
    void download();
    void storedNamesWithQueryCharacters_data();
    void storedNamesWithQueryCharacters();
    void downloadQuery_data();
    void downloadQuery();
    void refusedTokens();
    void failedRequests_data();
    void failedRequests();
    void answersThatAreNoTable_data();
    void answersThatAreNoTable();
    void tokensReadAtEachCall();
    void tableForms();
    // Has to stay behind pendingList: it registers a print of 201 in the shared service, which
    // takes both 201 rows out of the list expected for Bruno.
    void registration();

private:
    QString signIn(const QString& email);

    // One process serves the whole run, so ports, tokens and storage folder are asked from it in
    // each test and not written down as constants.
    DocServiceProcess m_service;
};

// A failure here makes Qt Test skip the test functions, so they need not check that the service is
// running.
void TestServiceGED::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

// Signs in anew on each call and keeps nothing. A failed sign-in shows as an empty token, which
// pendingList checks before it goes on.
QString TestServiceGED::signIn(const QString& email)
{
    return signInToken(m_service, email);
}

// A userId of -1 marks the rows in which the service refuses the credentials; login() ends early
// for them.
void TestServiceGED::login_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // Held as int to match the cast in the QTEST comparison of login().
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("userId");

    const QString senha = QString::fromLatin1(DocServiceProcess::kDemoPassword);
    QTest::newRow("Ana") << QString::fromLatin1(DocServiceProcess::kAna) << senha << int(TLogin::Entrou) << 1;
    QTest::newRow("Bruno") << QString::fromLatin1(DocServiceProcess::kBruno) << senha << int(TLogin::Entrou)
                           << 2;
    QTest::newRow("wrong password") << QString::fromLatin1(DocServiceProcess::kAna) << QStringLiteral("x")
                                    << int(TLogin::Recusado) << -1;
    QTest::newRow("empty") << QString() << QString() << int(TLogin::Recusado) << -1;
}

// Sign-in through the service operation: the answer carries the token and the user only when
// the service took the credentials, and the global state changes only once they are stored.
void TestServiceGED::login()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, userId);
    // The old token is a marker: it differs from what the service issues, so a later comparison
    // shows whether the sign-in touched the global state.
    pointAt(m_service.baseUrl(), m_service.companyToken(), QStringLiteral("anterior"));
    gv().User().setId(-1);
    gv().User().setEmail(QString());

    const TLoginResult result = TServiceGED::Login(email, password);
    // QTEST looks up the "result" column itself, which is why that column has no QFETCH above.
    QTEST(int(result.login), "result");
    // Login hands its answer back and leaves the globals alone, for accepted credentials too;
    // GuardarSessao below is the step that stores them.
    QCOMPARE(gv().TokenAuth(), QStringLiteral("anterior"));
    QCOMPARE(gv().User().id(), -1);
    // A refused sign-in has nothing to store, so the row ends once the answer is known to carry no
    // token.
    if (userId < 0) {
        QVERIFY(result.answer.token.isEmpty());
        return;
    }
    TServiceGED::GuardarSessao(result.answer);
    QCOMPARE(gv().User().id(), userId);
    QCOMPARE(gv().User().email(), email);
    // Both halves are needed: an empty token would also differ from the marker.
    QVERIFY(gv().TokenAuth() != u"anterior" && !gv().TokenAuth().isEmpty());
    // The token it stored is one the service takes.
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, userId);
    QVERIFY(table && table->Active());
}

// The ids are in ascending order with one entry per listed file, as sortedIds returns them. A cell
// check such as "102:permite_visualizar=N" reads the named column in the first row of control
// record 102.
void TestServiceGED::pendingList_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QList<int>>("ids");
    // "control record:column=text" checks of single rows.
    QTest::addColumn<QStringList>("cells");

    // Ana: 101 has two files; 104 is listed on the company rule although its category rule is
    // used up; 105 has a category rule without limit; 106 has used up its only rule.
    QTest::newRow("ana") << QString::fromLatin1(DocServiceProcess::kAna) << 1
                         << QList<int> { 101, 101, 102, 103, 104, 105, 107 }
                         << QStringList { "102:permite_visualizar=N", "102:qtde_imp_permitida=3",
                                "103:permite_sel_printer=N", "104:qtde_imp_permitida=1",
                                "104:qtde_impressao=1", "105:qtde_imp_permitida=0",
                                "102:cat_descricao=Políticas internas",
                                "102:cat_descricao_pai=Administrativo" };
    // Record 203 is still listed with three prints against a permitted count of 0, so 0 does not
    // act as a used-up limit.
    QTest::newRow("bruno") << QString::fromLatin1(DocServiceProcess::kBruno) << 2
                           << QList<int> { 201, 201, 203 }
                           << QStringList { "203:qtde_imp_permitida=0", "203:qtde_impressao=3",
                                  "201:qtde_imp_permitida=1", "201:permite_visualizar=S" };
}

void TestServiceGED::pendingList()
{
    QFETCH(QString, email);
    QFETCH(int, usuario);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, cells);

    const QString token = signIn(email);
    QVERIFY(!token.isEmpty());
    // The token belongs to the user whose id is passed below; both come from the same data row.
    pointAt(m_service.baseUrl(), m_service.companyToken(), token);
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, usuario);
    QVERIFY(table);
    QVERIFY(table->Active());
    // The table is handed over standing on its first row, so a caller can read it without calling
    // First.
    QCOMPARE(table->RecNo(), 1);
    QStringList columns;
    for (int c = 0; c < table->FieldCount(); ++c)
        columns << table->FieldName(c);
    QCOMPARE(columns, kPendingColumns);
    // Row order is left open here; sortedIds also returns the cursor to the first row.
    QCOMPARE(sortedIds(*table), ids);

    for (const QString& check : cells) {
        // In "102:permite_visualizar=N" the colon is at 3 and the equals sign at 22, so the column
        // name is the 18 characters from position 4 and the expected text starts at 23.
        const int colon = check.indexOf(u':');
        const int equals = check.indexOf(u'=');
        // The whole check is the failure message, since one data row runs several of them.
        QVERIFY2(locate(*table, check.left(colon).toInt()), qPrintable(check));
        QCOMPARE(
            table->FieldByName(check.mid(colon + 1, equals - colon - 1)).AsString(), check.mid(equals + 1));
    }
    // The two files of one document are two rows of the same control record.
    if (ids.count(ids.first()) == 2) {
        // Reached for both data rows, as their lists start with 101, 101 and 201, 201. The
        // condition calls ids.first(), so a new row needs at least one id.
        QStringList names;
        for (table->First(); !table->Eof(); table->Next()) {
            if (table->FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger() == ids.first())
                names << table->FieldByName(QStringLiteral("nome_arquivo")).AsString();
        }
        QCOMPARE(names.size(), 2);
        // Equal names would mean that one file was listed twice and the other lost.
        QVERIFY(names[0] != names[1]);
    }
}

void TestServiceGED::download()
{
    // The arguments are evaluated first, so the sign-in is complete before the globals change.
    pointAt(
        m_service.baseUrl(), m_service.companyToken(), signIn(QString::fromLatin1(DocServiceProcess::kAna)));
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table);
    // Its folder holds a blank and an accented letter.
    QVERIFY(locate(*table, 102));
    // Folder and name are copied out of the current row and joined again below, the way a caller
    // builds the name to ask for.
    const QString folder = table->FieldByName(QStringLiteral("diretorio_arquivo")).AsString();
    const QString name = table->FieldByName(QStringLiteral("nome_arquivo")).AsString();
    QCOMPARE(folder, QString::fromUtf8("documentos\\2026\\Políticas internas"));
    auto stream = TServiceGED::GetArquivoFromFileName(folder + u'\\' + name);
    QVERIFY(stream);
    // The stream comes back at its start, so readAll without a seek returns the whole file.
    QCOMPARE(stream->pos(), 0);
    // The service names files with backslashes relative to its storage folder, while QDir works
    // with forward slashes. The replacement is made on a copy because replace edits in place and
    // folder is used again below.
    QFile stored(QDir(m_service.storageDir()).filePath(QString(folder).replace(u'\\', u'/') + u'/' + name));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stream->readAll();
    // Guards the comparison that follows: two empty results would be equal as well.
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(bytes, stored.readAll());

    // A file the service does not have answers a status below 500: none.
    QVERIFY(!TServiceGED::GetArquivoFromFileName(folder + QStringLiteral("\\no-such-file.pdf")));
}

// Each stored file has a neighbour whose name the unescaped query would have reached instead.
void TestServiceGED::storedNamesWithQueryCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("neighbour");

    // An unescaped "#" starts the fragment, which is not sent, so the name would end as "Ata ".
    QTest::newRow("#") << "Ata #12.pdf"
                       << "Ata ";
    // An unescaped "&" ends the query item after "P".
    QTest::newRow("&") << "P&D=2026.pdf"
                       << "P";
    // In a query "+" can be read as a blank, so the two plus signs and the blank after them would
    // become three blanks.
    QTest::newRow("+") << "C++ guia.pdf"
                       << "C   guia.pdf";
    // "%41" is the escape of "A", so the name would be decoded to "Meta 100A.pdf".
    QTest::newRow("% before hex digits") << "Meta 100%41.pdf"
                                         << "Meta 100A.pdf";
    // ".p" is no pair of hex digits, so there is no other name to be reached and the neighbour
    // stays empty.
    QTest::newRow("% alone") << "Reajuste 5%.pdf" << QString();
    // The "+" would become a blank and the "&" would end the item, which leaves "a b ".
    QTest::newRow("all four") << "a+b & c #1 100%25.pdf"
                              << "a b ";
}

void TestServiceGED::storedNamesWithQueryCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, neighbour);

    const QString folder = QStringLiteral("documentos\\Anexos");
    const QDir storage(m_service.storageDir() + QStringLiteral("/documentos/Anexos"));
    // The content repeats the name, so the bytes received tell which stored file was served.
    const QByteArray content = "%PDF-1.4 stored as " + name.toUtf8();
    // Written straight into the running service's storage; no control record is needed for the
    // download to find it.
    writeTestFile(storage.filePath(name), content);
    // With the neighbour in place a wrongly escaped name finds a file, and the test fails on its
    // content.
    if (!neighbour.isEmpty())
        writeTestFile(storage.filePath(neighbour), "the wrong file");

    pointAt(
        m_service.baseUrl(), m_service.companyToken(), signIn(QString::fromLatin1(DocServiceProcess::kAna)));
    const auto stream = TServiceGED::GetArquivoFromFileName(folder + u'\\' + name);
    QVERIFY(stream);
    QCOMPARE(stream->readAll(), content);
}

// Names without the four characters go on the wire exactly as before.
void TestServiceGED::downloadQuery_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("query");

    // The blank becomes %20 and the accented letter its two UTF-8 bytes %C3%AD, while the
    // backslashes go out as they are.
    QTest::newRow("folder with a blank and an accent")
        << QString::fromUtf8("documentos\\Políticas internas\\p.pdf")
        << QByteArray("nomearquivo=documentos\\Pol%C3%ADticas%20internas\\p.pdf");
    // Quotes and angle brackets are escaped; "=", ";", ",", parentheses, "?" and "/" are left
    // alone even inside the value.
    QTest::newRow("other query characters")
        << "a=b;c,(d)'e'<f>?g/h.pdf" << QByteArray("nomearquivo=a=b;c,(d)%27e%27%3Cf%3E?g/h.pdf");
    // The percent sign is escaped like the other three, so "100%25" becomes "100%2525" and one
    // decoding gives the stored name back.
    QTest::newRow("the four") << "a+b & c #1 100%25.pdf"
                              << QByteArray("nomearquivo=a%2Bb%20%26%20c%20%231%20100%2525.pdf");
}

void TestServiceGED::downloadQuery()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, query);

    RawHttpPeer peer;
    // Any 200 answer will do, since the test looks at the request line and not at the file.
    peer.enqueue(RawHttpPeer::reply(200, "x"));
    pointAt(peer.baseUrl(), QString(), QString());
    QVERIFY(TServiceGED::GetArquivoFromFileName(name));
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(requestLine(peer.requests().at(0)), "GET /fileserver/download/?" + query + " HTTP/1.1");
}

// Tokens the service refuses are no error for the caller: the list comes back as a table that is
// not open, the download as null and the text form as an empty JSON array.
void TestServiceGED::refusedTokens()
{
    const QString token = signIn(QString::fromLatin1(DocServiceProcess::kAna));
    // One token is wrong at a time, first the bearer and then the company token, so the service
    // has to check both.
    for (const auto& [company, bearer] :
        { std::pair { m_service.companyToken(), QStringLiteral("not-a-token") },
            std::pair { QStringLiteral("WRONG-COMPANY-TOKEN-0000"), token } }) {
        pointAt(m_service.baseUrl(), company, bearer);
        auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
        // A null table is kept for answers that cannot be converted, as answersThatAreNoTable
        // shows; a refusal still gives an object.
        QVERIFY(table);
        QVERIFY(!table->Active());
        QCOMPARE(table->FieldCount(), 0);
        QCOMPARE(table->RecordCount(), 0);
        QVERIFY(!TServiceGED::GetArquivoFromFileName(
            QStringLiteral("documentos\\2026\\Manuais\\manual-operador.pdf")));
        QCOMPARE(TServiceGED::GetAPIResultString(tGedGenerico, TServiceGED::DocumentosPendentesParams(1, 1)),
            QStringLiteral("[]"));
    }
}

void TestServiceGED::failedRequests_data()
{
    QTest::addColumn<int>("status"); // 0: no connection

    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
    QTest::newRow("no connection") << 0;
}

// A server error or a missing connection must reach the caller as the fixed fallback of each
// operation, with no exception thrown.
void TestServiceGED::failedRequests()
{
    QFETCH(int, status);
    RawHttpPeer peer;
    // One reply for each of the six operations called below; an operation added to the test needs
    // one more here and in the final count.
    for (int i = 0; i < 6; ++i)
        peer.enqueue(RawHttpPeer::reply(status, "{\"erro\":\"falha interna\"}"));
    // For status 0 the requests go to a port without a listener, and the replies queued in the
    // peer stay unused.
    const QString baseUrl = status ? peer.baseUrl() : QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    pointAt(baseUrl, m_service.companyToken(), QStringLiteral("any"));

    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table);
    QVERIFY(!table->Active());
    QCOMPARE(table->FieldCount(), 0);
    auto stream = TServiceGED::GetArquivoFromFileName(QStringLiteral("documentos\\a.pdf"));
    // A failed transfer gives an empty stream, unlike a missing file, which gives null in
    // download().
    QVERIFY(stream);
    QCOMPARE(stream->size(), 0);
    // Nothing comes back to compare; the call has to return normally, and its request is counted
    // at the end.
    TServiceGED::PostAdicionaImpressaoDocumento(101);
    QCOMPARE(TServiceGED::GetAPIResultString(tGedGenerico, QStringLiteral("?x=1")), QStringLiteral("[]"));
    QCOMPARE(TServiceGED::PostAPIResultString(tGedGenerico, QStringLiteral("?x=1"), QStringLiteral("{}")),
        QStringLiteral("erro"));
    QCOMPARE(TServiceGED::PostAPI(tGedGenerico, QStringLiteral("?x=1"), QStringLiteral("{}")), -1);
    // Exactly six requests for six calls also shows that a 500 or 503 is not retried.
    if (status)
        QCOMPARE(peer.requests().size(), 6);
}

// "none" rows cannot be turned into a table and give null, while "closed" rows are valid JSON
// without columns and give a table that is not open.
void TestServiceGED::answersThatAreNoTable_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // "none" or "closed"

    // The clash is in the first object, whose keys become the columns. In a later object the same
    // clash is accepted, as tableOfTheAnswer in tst_wire.cpp shows.
    QTest::newRow("keys equal ignoring case")
        << QByteArray(R"([{"id_doc_ctrl_usr":1,"ID_DOC_CTRL_USR":2}])") << "none";
    QTest::newRow("scalar without a column") << QByteArray(R"([1,2])") << "none";
    // The scalar 3 has two columns, "a" and "b", to go to.
    QTest::newRow("scalar in a wide table") << QByteArray(R"([{"a":1,"b":2},3])") << "none";
    QTest::newRow("not JSON") << QByteArray("<html>Service Unavailable</html>") << "none";
    QTest::newRow("empty array") << QByteArray("[]") << "closed";
    QTest::newRow("object without members") << QByteArray("{}") << "closed";
}

void TestServiceGED::answersThatAreNoTable()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    RawHttpPeer peer;
    // Two equal replies, because the "none" rows send a second request through GetAPI; the
    // "closed" rows leave the second one unused.
    peer.enqueue(RawHttpPeer::reply(200, body, { "Content-Type: application/json" }));
    peer.enqueue(RawHttpPeer::reply(200, body, { "Content-Type: application/json" }));
    pointAt(peer.baseUrl(), m_service.companyToken(), QStringLiteral("any"));

    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    // GetDocumentosPendentesImpressao turns the conversion error into a null table.
    if (outcome == u"none") {
        QVERIFY(!table);
        // Through the generic wrapper the conversion error reaches the caller.
        QVERIFY_THROWS_EXCEPTION(VexloError, TServiceGED::GetAPI(tGedGenerico, QStringLiteral("?x=1")));
    } else {
        QVERIFY(table);
        QVERIFY(!table->Active());
        QCOMPARE(table->FieldCount(), 0);
    }
}

// Changes the global bearer token between two calls, so a token remembered from the first call
// would show up in the second request.
void TestServiceGED::tokensReadAtEachCall()
{
    RawHttpPeer peer;
    peer.enqueue(RawHttpPeer::reply(200, "[]"));
    peer.enqueue(RawHttpPeer::reply(200, "[]"));
    pointAt(peer.baseUrl(), QStringLiteral("COMPANY-A"), QStringLiteral("first"));
    TServiceGED::GetAPI(tGedGenerico, QStringLiteral("?n=1"));
    gv().setTokenAuth(QStringLiteral("second"));
    TServiceGED::GetAPI(tGedGenerico, QStringLiteral("?n=2"));
    const auto requests = peer.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requestLine(requests[0]), QByteArray("GET /ged/generico/?n=1 HTTP/1.1"));
    QVERIFY(headerLines(requests[0]).contains("authorization: Bearer first"));
    QVERIFY(headerLines(requests[0]).contains("companytoken: COMPANY-A"));
    QVERIFY(headerLines(requests[1]).contains("authorization: Bearer second"));
}

void TestServiceGED::tableForms()
{
    // The table goes as JSON in the body; its answer's "ID" comes back.
    auto table = JsonToTable(QString::fromUtf8(R"([{"id":1,"nome":"Ação/€"},{"id":2,"nome":null}])"));
    // Off the first row on purpose: writing the table out visits both rows and must put the cursor
    // back on the second.
    table->setRecNo(2);
    RawHttpPeer peer;
    // The header name is in lower case, so the lookup of "ID" has to ignore case.
    peer.enqueue(RawHttpPeer::reply(201, "{}", { "id: 57" }));
    peer.enqueue(RawHttpPeer::reply(200, "{}"));
    pointAt(peer.baseUrl(), QStringLiteral("COMPANY-A"), QStringLiteral("tok"));
    // The return value is the number from the answer's header, not a status.
    QCOMPARE(TServiceGED::PostAPI(tGedGenerico, QStringLiteral("?x=1"), *table), 57);
    QVERIFY(TServiceGED::PutAPI(tGedGenerico, QStringLiteral("?x=1"), *table));
    QCOMPARE(table->RecNo(), 2);
    const auto requests = peer.requests();
    QCOMPARE(requests.size(), 2);
    const QByteArray json = QByteArray(R"([{"id":"1","nome":"A)") + "\xC3\xA7\xC3\xA3"
        + R"(o\/\u20AC"},{"id":"2","nome":null}])";
    QCOMPARE(requestLine(requests[0]), QByteArray("POST /ged/generico/?x=1 HTTP/1.1"));
    QCOMPARE(requestBody(requests[0]), json);
    // PutAPI is sent as a POST to another path, with the put item added to the query.
    QCOMPARE(
        requestLine(requests[1]), QByteArray("POST /cdp/generico/?x=1&put=PutBloqueadoHostGator HTTP/1.1"));
    QCOMPARE(requestBody(requests[1]), json);
}

void TestServiceGED::registration()
{
    // Bruno's 201 allows one print under his company rule: once registered it leaves his list.
    pointAt(m_service.baseUrl(), m_service.companyToken(),
        signIn(QString::fromLatin1(DocServiceProcess::kBruno)));
    // Returns nothing, so its effect is read from the list that follows.
    TServiceGED::PostAdicionaImpressaoDocumento(201);
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 2);
    QVERIFY(table);
    // Both rows of 201 go together, since the limit belongs to the control record and not to the
    // single file.
    QCOMPARE(sortedIds(*table), QList<int> { 203 });

    // Ana's 101 allows two: after one it is listed with its new count.
    pointAt(
        m_service.baseUrl(), m_service.companyToken(), signIn(QString::fromLatin1(DocServiceProcess::kAna)));
    TServiceGED::PostAdicionaImpressaoDocumento(101);
    table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table);
    QVERIFY(locate(*table, 101));
    // One print of the two allowed is used, so the record stays and its first row already shows
    // the count.
    QCOMPARE(table->FieldByName(QStringLiteral("qtde_impressao")).AsInteger(), 1);
}

// Creates a QCoreApplication, so the tests run without a display. The .moc include is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServiceGED)
#include "tst_serviceged.moc"
