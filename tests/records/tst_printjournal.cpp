/*
 * Drives the print journal through failures and checks that each print is counted once by the
 * service. Many tests put a RawHttpPeer between the journal and a running DocServiceProcess:
 * queued steps decide the fate of each request, and serviceCount() reads the count past the peer.
 * pointAt() sets the global state that registrations and the journal's idea of its owner depend
 * on, so it comes before a journal is used. Each test gets a fresh folder, but the service and its
 * counts last for the whole run, so tests usually measure from a count read first. Other tests use
 * client processes or threads to share, lock or interrupt the journal file.
 */
#include "AccountFiles.h"
#include "DocService.h"
#include "FileLock.h"
#include "GV.h"
#include "JournalTexts.h"
#include "PrintJournal.h"
#include "ProgramFolder.h"
#include "RawHttpPeer.h"
#include "ServiceGED.h"
#include "SignInToken.h"
#include "TestFolder.h"
#include "Translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <atomic>
#include <csignal>
#include <thread>

// Needed for the outcome to be a column of a test table and to be fetched again with QFETCH.
Q_DECLARE_METATYPE(TRegistroImpressao)

namespace {

// A port nothing listens on: one a peer had, after the peer is gone.
quint16 closedPort()
{
    RawHttpPeer peer;
    return peer.port();
}

// The steps of a scripted peer in front of the service, by name.
RawHttpPeer::Step step(const QString& name)
{
    // In a step, the first flag is set where the service is to receive the request and the second
    // where an answer is to reach the client. Here the print is counted but the client never
    // learns of it.
    if (name == u"counted, answer lost")
        return { {}, true, false, false };
    if (name == u"dropped")
        return { {}, false, false, false };
    if (name == u"forward")
        return { {}, true, true, false };
    // The service counts the print, yet the client sees a status that does not confirm it, so the
    // journal has to find out from the service's count.
    if (name == u"counted, answered 202")
        return { RawHttpPeer::reply(202, "{}"), true, true, false };
    // Any other name is read as a status: "500" gives a reply with status 500. A name that is not
    // a number turns into status 0, so a new wording needs its own branch above.
    return { RawHttpPeer::reply(name.toInt(), "{\"erro\":\"falha\"}") };
}

// A print made now on the row's count, as the print session makes it: written down, then registered.
TRegistroImpressao registrar(TPrintJournal& journal, int idDocCtrlUsr, int qtdeImpressao)
{
    // The id made here ties the two calls together. Registrar() receives nothing else, so the
    // print has to be in the journal before it is called.
    const TImpressao impressao = TImpressao::Nova();
    journal.Anotar(idDocCtrlUsr, qtdeImpressao, impressao);
    return journal.Registrar(impressao.id);
}

// Lets a test pass a journal made on the spot, whose only lasting trace is then its file. Inside,
// the parameter has a name and is an lvalue, so the call goes to the overload above and not back
// to this one.
TRegistroImpressao registrar(TPrintJournal&& journal, int idDocCtrlUsr, int qtdeImpressao)
{
    return registrar(journal, idDocCtrlUsr, qtdeImpressao);
}

// Reads the JSON directly, past TPrintJournal, so entries of other owners and keys the program
// does not know can be seen. A missing or unreadable file gives an empty array, the same as a
// journal with no prints.
QJsonArray journalEntries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("impressoes")).toArray();
}

} // namespace

// QtTest runs the slots in the order declared here. Counts raised by one slot are still in the
// service for the next, so a new test should not expect a row to be at a fixed count unless no
// other test prints it.
class TestPrintJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outcomes_data();
    void outcomes();
    void serviceStoppedDuringPrint();
    void faults_data();
    void faults();
    void killedClient_data();
    void killedClient();
    void quotaWhileWaiting();
    void refusedUntilSignIn_data();
    void refusedUntilSignIn();
    void unreadableJournal_data();
    void unreadableJournal();
    void journalCannotBeWritten();
    void otherOwners();
    void clientsShareOneJournal();
    void writerKilledMidWrite();
    void readsShareTheLock();
    void takeOverFromSharedJournal();
    void whereTheJournalLives();
    void statusTexts_data();
    void statusTexts();

private:
    QString signIn(const QString& email) const;
    void pointAt(const QString& baseUrl, const QString& token, int usuario) const;
    // The count the service holds now, read straight from it.
    int serviceCount(int idDocCtrlUsr) const;
    // Only a path: the file comes into being when something writes to it. The value changes with
    // each test, as init() replaces the folder.
    QString journalPath() const
    {
        return QDir(m_folder->path()).filePath(QStringLiteral("VexloGED.journal"));
    }
    // A client process writing that many prints into the journal of the test's folder.
    void startWriter(QProcess& client, int prints) const;

    // One service for the whole run. serviceStoppedDuringPrint() stops it and starts it again on
    // the same port, and the tests after it go on using the same tokens.
    DocServiceProcess m_service;
    // Qt keeps only a pointer to an installed translator, so this one has to live as long as the
    // tests.
    QTranslator m_asWritten;
    QString m_ana;
    QString m_bruno;
    // Held by pointer so that init() can replace it; letting go of the old object also deletes the
    // old folder with its journal and lock file.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestPrintJournal::initTestCase()
{
    // The texts as written, as the program loads them in the C locale: the counted ones take
    // their form from the catalogue of the texts as written.
    QVERIFY(loadProgramTranslation(m_asWritten, QLocale::c(), QStringLiteral(VEXLO_TRANSLATIONS_DIR)));
    QVERIFY(QCoreApplication::installTranslator(&m_asWritten));
    // The service has to be up before the sign-ins below, which ask it for the tokens.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_ana = signIn(QString::fromLatin1(DocServiceProcess::kAna));
    m_bruno = signIn(QString::fromLatin1(DocServiceProcess::kBruno));
    QVERIFY(!m_ana.isEmpty() && !m_bruno.isEmpty());
}

// QtTest calls this before each test function and again before each row of a table, so no row
// finds the journal of the row before it.
void TestPrintJournal::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestPrintJournal::signIn(const QString& email) const
{
    return signInToken(m_service, email);
}

// What is set here is global and stays until the next call. Base URL, company and user together
// decide which journal entries count as one's own, so a test changes owner by calling this again,
// even with a journal already open. The company is 1 throughout.
void TestPrintJournal::pointAt(const QString& baseUrl, const QString& token, int usuario) const
{
    gv().setBaseURL(baseUrl);
    gv().setTokenCompany(m_service.companyToken());
    gv().setTokenAuth(token);
    gv().User().setID_Empresa(1);
    gv().User().setId(usuario);
}

int TestPrintJournal::serviceCount(int idDocCtrlUsr) const
{
    TConsumoAPI api;
    // The service's own address, not the one in gv(): a query through the peer would use up a
    // scripted step and add to the requests that tests count. Ana's token serves for Bruno's rows
    // as well.
    api.setBaseURL(m_service.baseUrl());
    api.setTokenCompany(m_service.companyToken());
    api.setTokenAuth(m_ana);
    api.setTipoConsulta(tGedGenerico);
    api.setParams(
        QStringLiteral("?entity=ged_doc_ctrl_usr &fields=qtde_impressao &where=id_doc_ctrl_usr = %1")
            .arg(idDocCtrlUsr));
    if (!api.Get())
        return -1;
    // The id should select exactly one row. Anything else becomes -1 before the index below is
    // used, and so does a failed request.
    const auto json = api.JSONValue();
    if (!json || !json->IsArray() || json->Size() != 1)
        return -1;
    return (*json)[0]["qtde_impressao"].GetInt();
}

void TestPrintJournal::outcomes_data()
{
    QTest::addColumn<QString>("peer"); // a status, "dropped", or "closed" for no peer at all
    QTest::addColumn<TRegistroImpressao>("outcome");

    QTest::newRow("200") << "200" << TRegistroImpressao::Registrada;
    QTest::newRow("201") << "201" << TRegistroImpressao::Registrada;
    // Taken, not counted: whether it is counted shows in the service's count at the next round.
    QTest::newRow("202") << "202" << TRegistroImpressao::SemResposta;
    QTest::newRow("204") << "204" << TRegistroImpressao::SemResposta;
    QTest::newRow("404") << "404" << TRegistroImpressao::Recusada;
    QTest::newRow("401") << "401" << TRegistroImpressao::Recusada;
    QTest::newRow("500") << "500" << TRegistroImpressao::ErroServidor;
    QTest::newRow("503") << "503" << TRegistroImpressao::ErroServidor;
    // Here nothing was sent, so the print cannot have been counted. In the next row the request
    // did go out, and the client cannot tell whether it was counted.
    QTest::newRow("connection refused") << "closed" << TRegistroImpressao::NaoEnviada;
    QTest::newRow("dropped after sending") << "dropped" << TRegistroImpressao::SemResposta;
}

void TestPrintJournal::outcomes()
{
    QFETCH(QString, peer);
    QFETCH(TRegistroImpressao, outcome);
    RawHttpPeer http;
    // For "closed" this queues a reply that is never fetched, because the base URL below then
    // leads to another port.
    http.enqueue(step(peer));
    const QString baseUrl
        = peer == u"closed" ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) : http.baseUrl();
    pointAt(baseUrl, QStringLiteral("tok"), 1);
    // Calls the service function without a journal, so the table checks only how an answer maps to
    // an outcome.
    QCOMPARE(TServiceGED::RegistrarImpressao(101), outcome);
    if (peer != u"closed") {
        // Exactly one request, for a 500 or a dropped connection too: a silent second attempt
        // could count one print twice.
        QCOMPARE(http.requests().size(), 1);
        QCOMPARE(requestLine(http.requests().first()),
            QByteArray("POST /ged/adicionaimpressaodocumento/?id=101 HTTP/1.1"));
    }
}

void TestPrintJournal::serviceStoppedDuringPrint()
{
    // Read before the stop, since serviceCount() needs the service running.
    const int before = serviceCount(102);
    pointAt(m_service.baseUrl(), m_ana, 1);
    // Kept for the restart. An entry belongs to the base URL it was made under, so on another port
    // the waiting print would no longer be found as this user's.
    const quint16 port = m_service.port();
    QVERIFY(m_service.stop());

    TPrintJournal journal(journalPath());
    // The service is gone before the request, so the outcome is NaoEnviada and not SemResposta.
    QCOMPARE(registrar(journal, 102, before), TRegistroImpressao::NaoEnviada);
    QCOMPARE(journal.Entradas().size(), 1);
    // A round while the service is still away changes nothing.
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 1);
    QCOMPARE(journal.Entradas().first().ultimaTentativa, TRegistroImpressao::NaoEnviada);

    DocServiceProcess::Options options;
    options.port = port;
    QVERIFY2(m_service.start(options), qPrintable(m_service.errorString()));
    QCOMPARE(m_service.baseUrl(), gv().BaseURL());
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 0);
    QCOMPARE(serviceCount(102), before + 1);
    // With the journal empty, one more round must not register the print again.
    journal.ReenviarPendentes();
    QCOMPARE(serviceCount(102), before + 1);
    // A second journal object reads the file afresh, which shows that the removal reached the disk
    // and not only the memory of the first.
    QCOMPARE(TPrintJournal(journalPath()).Entradas().size(), 0);
}

// A script covers only the first requests; once it is used up, the peer passes requests on to the
// service. In "500 twice" the print itself meets the first 500, round one the second, and round
// two gets through, hence two rounds.
void TestPrintJournal::faults_data()
{
    QTest::addColumn<QStringList>("script"); // what the peer does with each registration, in order
    QTest::addColumn<int>("prints");
    QTest::addColumn<int>("rounds"); // until every print is counted

    QTest::newRow("counted, answer lost") << QStringList { "counted, answer lost" } << 1 << 1;
    QTest::newRow("dropped before counting") << QStringList { "dropped" } << 1 << 1;
    QTest::newRow("counted, answered 202") << QStringList { "counted, answered 202" } << 1 << 1;
    QTest::newRow("answered 202, not counted") << QStringList { "202" } << 1 << 1;
    QTest::newRow("500 twice, then success") << QStringList { "500", "500" } << 1 << 2;
    // With a count of N at the start, the service holds N+1 after both prints. One round has to
    // drop the first print as counted and send only the second, ending at N+2.
    QTest::newRow("two prints, the first counted with its answer lost")
        << QStringList { "counted, answer lost", "dropped" } << 2 << 1;
    // The service again holds N+1, although this time the other print was the one counted. The
    // total alone looks the same as in the row above, and again just one registration is still
    // owed.
    QTest::newRow("two prints, the second counted with its answer lost")
        << QStringList { "dropped", "counted, answer lost" } << 2 << 1;
    QTest::newRow("a 503, then a print counted with its answer lost")
        << QStringList { "503", "counted, answer lost" } << 2 << 1;
    // The first still waits when the second is checked: the count shows the second alone.
    QTest::newRow("a print failing twice before one counted with its answer lost")
        << QStringList { "503", "counted, answer lost", "503" } << 2 << 2;
}

void TestPrintJournal::faults()
{
    QFETCH(QStringList, script);
    QFETCH(int, prints);
    QFETCH(int, rounds);
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    for (const QString& name : script)
        peer.enqueue(step(name));
    pointAt(peer.baseUrl(), m_ana, 1);
    // Read from the service directly, so the steps already queued in the peer are left for the
    // registrations.
    const int before = serviceCount(105);

    TPrintJournal journal(journalPath());
    // As the window does: each print is made on the row's count, raised by the prints before it.
    for (int i = 0; i < prints; ++i)
        QVERIFY(registrar(journal, 105, before + i) != TRegistroImpressao::Registrada);
    // Read back through a new object: the failed prints have to be in the file, not just in the
    // memory of the journal that made them.
    QCOMPARE(TPrintJournal(journalPath()).Entradas().size(), prints);

    // In the last row, N being the first count, the service holds N+1 after the two prints; round
    // one spends the remaining 503 and leaves it there, and round two reaches N+2. Requiring
    // entries before each round shows that no row claims more rounds than it needs.
    for (int round = 1; round <= rounds; ++round) {
        QVERIFY2(journal.Entradas().size() > 0, qPrintable(QStringLiteral("round %1").arg(round)));
        journal.ReenviarPendentes();
    }
    QCOMPARE(journal.Entradas().size(), 0);
    QCOMPARE(serviceCount(105), before + prints);
    // A round too many must be harmless, because the journal cannot know how often it will be
    // asked to send.
    journal.ReenviarPendentes();
    QCOMPARE(serviceCount(105), before + prints);
    QCOMPARE(TPrintJournal(journalPath()).Entradas().size(), 0);
}

void TestPrintJournal::killedClient_data()
{
    QTest::addColumn<QString>("flow"); // what the client was doing: "registrar" or "reenviar"
    // Decides only whether the peer passes the request on. Both cases look the same to the client
    // and its journal, and both have to end at one print more.
    QTest::addColumn<bool>("counted"); // the service counted it before the client died

    QTest::newRow("printing, counted before the kill") << "registrar" << true;
    QTest::newRow("printing, not yet counted") << "registrar" << false;
    // The earlier attempt was answered 500; the one under way may still have been counted.
    QTest::newRow("sending again, counted before the kill") << "reenviar" << true;
    QTest::newRow("sending again, not yet counted") << "reenviar" << false;
}

void TestPrintJournal::killedClient()
{
    QFETCH(QString, flow);
    QFETCH(bool, counted);
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    pointAt(peer.baseUrl(), m_ana, 1);
    const int before = serviceCount(101);
    // To have something to send again, the client needs an entry already in the file. It is
    // written here under the same base URL, company and user that the client is given below, or
    // the client would not take it as its own.
    if (flow == u"reenviar") {
        peer.enqueue(step(QStringLiteral("500")));
        QCOMPARE(registrar(TPrintJournal(journalPath()), 101, before), TRegistroImpressao::ErroServidor);
    }
    // No answer goes back and the connection is kept open, so the client is still waiting when it
    // is killed.
    peer.enqueue(RawHttpPeer::Step { {}, counted, false, true });
    // In the "reenviar" flow the peer has already seen one request, so the wait below has to look
    // for a new one and not just for any.
    const qsizetype requestsBefore = peer.requests().size();

    QProcess client;
    client.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("printjournal_client")),
        { flow, m_folder->path(), peer.baseUrl(), m_service.companyToken(), QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("101"), QString::number(before) });
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
    // The client reads its token as one line from standard input; the newline ends that line.
    client.write(m_ana.toUtf8() + '\n');
    client.closeWriteChannel();
    // Once the peer has the request, the client is past writing its entry and waits for the
    // answer, which is the moment the kill is meant to hit.
    QTRY_VERIFY_WITH_TIMEOUT(peer.requests().size() > requestsBefore, 20000);
    QVERIFY(requestLine(peer.requests().last()).startsWith("POST /ged/adicionaimpressaodocumento/?id=101 "));
    client.kill();
    QVERIFY(client.waitForFinished());
    QCOMPARE(serviceCount(101), before + (counted ? 1 : 0));

    // Start-up after sign-in.
    TPrintJournal journal(journalPath());
    // The entry is there because it is written down before the request goes out. A client that
    // wrote only after the answer would leave nothing here.
    QCOMPARE(journal.Entradas().size(), 1);
    // No step is queued any more, so a request now reaches the service. If the print was counted
    // before the kill, the round has to drop the entry without sending it; otherwise it has to
    // send it. Either way the total is one more.
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 0);
    QCOMPARE(serviceCount(101), before + 1);
}

void TestPrintJournal::quotaWhileWaiting()
{
    // Ana's 103 allows two prints.
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    peer.enqueue(step(QStringLiteral("500")));
    peer.enqueue(step(QStringLiteral("500")));
    pointAt(peer.baseUrl(), m_ana, 1);
    // No other test here prints 103, which is what allows a fixed 0 instead of a count read
    // beforehand.
    QCOMPARE(serviceCount(103), 0);

    TPrintJournal journal(journalPath());
    registrar(journal, 103, 0);
    registrar(journal, 103, 1);
    QCOMPARE(journal.TextoPendentes(), QStringLiteral("2 impressões aguardando registro no serviço"));

    // Searches from the first record and leaves the table standing on the row it found, or at the
    // end with -1. A later read of another field relies on that position.
    const auto rowCount = [](TFDMemTable& table, int id) {
        for (table.First(); !table.Eof(); table.Next()) {
            if (table.FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger() == id)
                return table.FieldByName(QStringLiteral("qtde_impressao")).AsInteger();
        }
        return -1;
    };
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table && table->RecordCount() > 0);
    // Any record but the first would do: it shows that AjustarPendentes() puts the table back
    // where it stood after walking through it.
    table->setRecNo(2);
    journal.AjustarPendentes(*table);
    QCOMPARE(table->RecNo(), 2);
    // The service still says 0; the two waiting prints bring the row to 2, which is the whole
    // quota, so a third print cannot slip in while they wait.
    QCOMPARE(rowCount(*table, 103), 2);
    // Reads the row of 103, where rowCount() has just left the table. It has to stay before the
    // search for 105, which moves the table on.
    QCOMPARE(table->FieldByName(QStringLiteral("qtde_imp_permitida")).AsInteger(), 2);
    // A row without waiting prints keeps the service's count unchanged.
    QCOMPARE(rowCount(*table, 105), serviceCount(105));

    // One gets through: the other still holds its place in the quota.
    peer.enqueue(step(QStringLiteral("forward")));
    peer.enqueue(step(QStringLiteral("500")));
    journal.ReenviarPendentes();
    QCOMPARE(journal.TextoPendentes(), QStringLiteral("1 impressão aguardando registro no serviço"));
    // Fetched anew, because the first table already had the waiting prints added.
    table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table);
    journal.AjustarPendentes(*table);
    // One counted by the service and one still waiting: 1 + 1 gives the same 2 as before.
    QCOMPARE(rowCount(*table, 103), 2);

    journal.ReenviarPendentes();
    QCOMPARE(journal.TextoPendentes(), QString());
    QCOMPARE(serviceCount(103), 2);
}

// All four statuses come back as Recusada. They differ in the text shown and in whether the user
// is told: a new sign-in may cure 401 and 403, while 404 and 422 call for the administrator.
void TestPrintJournal::refusedUntilSignIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("texto"); // the status line while it waits
    QTest::addColumn<bool>("told"); // the user is told the service refused it

    QTest::newRow("404: refused") << 404 << "1 impressão recusada pelo serviço" << true;
    QTest::newRow("422: refused") << 422 << "1 impressão recusada pelo serviço" << true;
    QTest::newRow("401: waits for a sign-in")
        << 401 << "1 impressão aguardando novo login para registro no serviço" << false;
    QTest::newRow("403: waits for a sign-in")
        << 403 << "1 impressão aguardando novo login para registro no serviço" << false;
}

// Refused, or not signed in: the print keeps its place and the service's answer, goes again once
// per sign-in, and is counted once when the service takes it.
void TestPrintJournal::refusedUntilSignIn()
{
    QFETCH(int, status);
    QFETCH(QString, texto);
    QFETCH(bool, told);
    // Longer than 200 characters on purpose, as the journal keeps only the first 200. The text is
    // plain ASCII, so cutting bytes here and characters there gives the same result.
    const QByteArray answer
        = "{\"erro\":\"registro de controle removido\",\"detalhe\":\"" + QByteArray(300, 'x') + "\"}";
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    // Queues a refusal for one request only. A request beyond those queued would reach the service
    // and be counted, so an unwanted attempt shows up in the count as well as in the number of
    // requests.
    const auto refuse = [&] { peer.enqueue(RawHttpPeer::reply(status, answer)); };
    pointAt(peer.baseUrl(), m_ana, 1);
    const int before = serviceCount(105);

    refuse();
    TPrintJournal journal(journalPath());
    QCOMPARE(registrar(journal, 105, before), TRegistroImpressao::Recusada);
    // Taken from a new journal object, so the status, the text and the number of attempts are
    // checked as stored in the file.
    QList<TImpressaoPendente> entries = TPrintJournal(journalPath()).Entradas();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].ultimaResposta.status, status);
    QCOMPARE(entries[0].ultimaResposta.texto, QString::fromLatin1(answer.left(200)));
    QCOMPARE(entries[0].tentativas, 1);
    QVERIFY(entries[0].ultimaTentativaEm.isValid());
    QCOMPARE(journal.TextoPendentes(), texto);
    const QString message = journal.RetirarMensagem();
    QCOMPARE(message.contains(QStringLiteral("avise o administrador")), told);
    // Taking the message also clears it, so the user does not see the same one twice.
    QCOMPARE(journal.RetirarMensagem(), QString());

    // Rounds of the same sign-in leave it alone; the peer refuses it again when it comes.
    refuse();
    journal.ReenviarPendentes();
    journal.ReenviarPendentes();
    // Still only the first request: the refusal queued above has not been used and waits for the
    // next sign-in.
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(journal.Entradas().size(), 1);

    // A new sign-in sends it once more; refused again, the user is not told again.
    journal.NovoLogin();
    // The first of these rounds uses the one attempt the sign-in allows and meets the refusal left
    // over; the second must send nothing, which leaves the total at two requests.
    journal.ReenviarPendentes();
    journal.ReenviarPendentes();
    QCOMPARE(journal.RetirarMensagem(), QString());
    QCOMPARE(peer.requests().size(), 2);
    entries = journal.Entradas();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].tentativas, 2);
    QCOMPARE(journal.TextoPendentes(), texto);
    QCOMPARE(serviceCount(105), before);

    // The service mended: the next sign-in counts it, once.
    journal.NovoLogin();
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 0);
    QCOMPARE(journal.TextoPendentes(), QString());
    QCOMPARE(serviceCount(105), before + 1);
    QCOMPARE(peer.requests().size(), 3);
    // The entry is gone, so even another sign-in has nothing to send.
    journal.NovoLogin();
    journal.ReenviarPendentes();
    QCOMPARE(serviceCount(105), before + 1);
}

void TestPrintJournal::unreadableJournal_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A journal that reads correctly. Each row below that derives from it spoils one thing, so a
    // row can fail only for the reason in its name.
    const QByteArray good = R"({"formato":"VexloGED.journal","versao":1,"impressoes":[{"base_url":)"
                            R"("http://127.0.0.1:1","id_empresa":1,"usuario":1,"id_doc_ctrl_usr":101,)"
                            R"("qtde_impressao":0,"impressa_em":"2026-03-01T10:00:00.000Z",)"
                            R"("ultima_tentativa":"sem_resposta"}]})";
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end.
    QTest::newRow("not JSON") << QByteArray("\x00\x01\xFFlixo", 7);
    QTest::newRow("cut off") << good.left(good.size() / 2);
    // replace() changes the array it is called on, so it works on a copy and leaves the good bytes
    // for the other rows.
    QTest::newRow("another version") << QByteArray(good).replace("\"versao\":1", "\"versao\":2");
    QTest::newRow("an entry without its count") << QByteArray(good).replace("\"qtde_impressao\":0,", "");
    QTest::newRow("an unknown state") << QByteArray(good).replace("sem_resposta", "talvez");
    // A file without bytes is treated as damaged, not as a journal without prints.
    QTest::newRow("empty") << QByteArray();
}

void TestPrintJournal::unreadableJournal()
{
    QFETCH(QByteArray, bytes);
    writeTestFile(journalPath(), bytes);
    RawHttpPeer peer;
    // The 500 keeps the print made further down waiting, so that the new journal has an entry to
    // show.
    peer.enqueue(step(QStringLiteral("500")));
    pointAt(peer.baseUrl(), QStringLiteral("tok"), 1);

    TPrintJournal journal(journalPath());
    const QString message = journal.RetirarMensagem();
    // The name of the file set aside ends in a part that varies, so it is looked up by pattern and
    // then has to appear in the message.
    const QStringList aside
        = QDir(m_folder->path()).entryList({ QStringLiteral("VexloGED.journal.ilegivel-*") }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(message.contains(aside.first()) && message.contains(QStringLiteral("não pôde ser lido")),
        qPrintable(message));
    QCOMPARE(journal.RetirarMensagem(), QString());
    // The damaged file was moved, not copied. Left in place, it would be found again at the next
    // start.
    QVERIFY(!QFile::exists(journalPath()));
    QFile kept(QDir(m_folder->path()).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The contents are unchanged to the byte, so what can still be read in them is not lost.
    QCOMPARE(kept.readAll(), bytes);

    // The program goes on with a new journal; the one set aside is not reported again.
    QCOMPARE(registrar(journal, 101, 0), TRegistroImpressao::ErroServidor);
    TPrintJournal reopened(journalPath());
    QCOMPARE(reopened.RetirarMensagem(), QString());
    // Only the new print: nothing is carried over from the damaged file, even where part of it was
    // intact.
    QCOMPARE(reopened.Entradas().size(), 1);
}

void TestPrintJournal::journalCannotBeWritten()
{
    // The print is still registered, and a failed one still waits for this session.
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    peer.enqueue(step(QStringLiteral("500")));
    pointAt(peer.baseUrl(), m_ana, 1);
    const int before = serviceCount(105);
    // The folder is missing and the journal does not make it, so the write fails whatever rights
    // the account has.
    TPrintJournal journal(QDir(m_folder->path()).filePath(QStringLiteral("no-such-folder/VexloGED.journal")));
    QCOMPARE(registrar(journal, 105, before), TRegistroImpressao::ErroServidor);
    const QString message = journal.RetirarMensagem();
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar")), qPrintable(message));
    // This entry exists only in memory, as no file could be written; it would be lost with the
    // journal object.
    QCOMPARE(journal.Entradas().size(), 1);
    // The script is used up, so this request reaches the service. A failed write must not keep a
    // print from being registered.
    QCOMPARE(registrar(journal, 105, before + 1), TRegistroImpressao::Registrada);
    // Writing fails for the second print as well, but the user has already been told once.
    QCOMPARE(journal.RetirarMensagem(), QString());
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 0);
    // One from the second print at once and one from the first in the later round.
    QCOMPARE(serviceCount(105), before + 2);
}

// An owner is the combination of base URL, company and user. The file ends up with three entries
// in this order: Bruno at the peer, Ana at another service, Ana at the peer. Only those of the
// owner now set in gv() may be seen or sent, and the rest must survive untouched.
void TestPrintJournal::otherOwners()
{
    RawHttpPeer peer;
    peer.setUpstream(m_service.port());
    const QString otherService = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    const int brunoBefore = serviceCount(203);
    const int anaBefore = serviceCount(107);
    {
        // The inner scope ends this journal before the file is rewritten by hand below, so the
        // next one starts from the edited contents.
        TPrintJournal journal(journalPath());
        pointAt(peer.baseUrl(), m_bruno, 2);
        peer.enqueue(step(QStringLiteral("500")));
        registrar(journal, 203, brunoBefore);
        pointAt(otherService, m_ana, 1);
        // Nothing listens at that address, so the print waits without using a step of the peer.
        registrar(journal, 107, anaBefore);
        pointAt(peer.baseUrl(), m_ana, 1);
        peer.enqueue(step(QStringLiteral("500")));
        registrar(journal, 107, anaBefore);
    }
    // A key this version does not know rides along with the other owner's entry.
    QJsonArray entries = journalEntries(journalPath());
    QCOMPARE(entries.size(), 3);
    QJsonObject bruno = entries[0].toObject();
    bruno.insert(QLatin1String("nota"), QLatin1String("de outra versão"));
    // toObject() returned a copy, so the changed object has to be put back into the array.
    entries[0] = bruno;
    QJsonObject root { { "formato", "VexloGED.journal" }, { "versao", 1 }, { "impressoes", entries } };
    writeTestFile(journalPath(), QJsonDocument(root).toJson());

    TPrintJournal journal(journalPath());
    // Of the three entries only the last has both Ana's user and the peer's base URL.
    QCOMPARE(journal.Entradas().size(), 1);
    journal.ReenviarPendentes();
    QCOMPARE(journal.Entradas().size(), 0);
    QCOMPARE(serviceCount(107), anaBefore + 1);
    QCOMPARE(serviceCount(203), brunoBefore);
    // Compared as raw JSON, so the unknown key has to come through the rewrite too. The extra
    // parentheses stop the macro from taking the comma inside the braces as the end of an
    // argument.
    QCOMPARE(journalEntries(journalPath()), (QJsonArray { entries[0], entries[1] }));

    // Each owner's entries go when that owner signs in.
    pointAt(peer.baseUrl(), m_bruno, 2);
    // The same journal object now shows Bruno's entry, because ownership is judged at the time of
    // the call and not when the journal is made.
    QCOMPARE(journal.Entradas().size(), 1);
    journal.ReenviarPendentes();
    QCOMPARE(serviceCount(203), brunoBefore + 1);
    // Ana's entry for the other service stays behind, since neither sign-in used that address.
    QCOMPARE(journalEntries(journalPath()), QJsonArray { entries[1] });
}

void TestPrintJournal::startWriter(QProcess& client, int prints) const
{
    // In the "anotar" mode the client only writes prints down, so a base URL with no service
    // behind it is enough. The call does not wait; the caller has to wait for the process to start
    // or finish.
    client.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("printjournal_client")),
        { QStringLiteral("anotar"), m_folder->path(), QStringLiteral("http://127.0.0.1:1"),
            m_service.companyToken(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("105"),
            QString::number(prints) });
    // The client reads a token line first. Closing the channel gives it an empty one at once
    // instead of leaving it waiting for input.
    client.closeWriteChannel();
}

// Two clients of one account (two sessions) write at the same time: neither loses the other's.
void TestPrintJournal::clientsShareOneJournal()
{
    QProcess first;
    QProcess second;
    startWriter(first, 500);
    startWriter(second, 500);
    for (QProcess* client : { &first, &second }) {
        // Both clients are running by now, so they compete for the file while the first is waited
        // for.
        QVERIFY2(client->waitForFinished(300000), qPrintable(client->errorString()));
        QCOMPARE(client->exitCode(), 0);
    }
    QSet<QString> written;
    for (QProcess* client : { &first, &second }) {
        for (const QByteArray& line : client->readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                written.insert(QString::fromLatin1(line));
        }
    }
    // Fewer than 1000 would mean a client printed too few ids or two prints share one.
    QCOMPARE(written.size(), 1000);

    TJournalFile file(journalPath());
    const TJournalEntries entries = file.Ler();
    // No message means the file was read as it is and not set aside as damaged.
    QCOMPARE(file.RetirarMensagem(), QString());
    QSet<QString> inFile;
    for (const TJournalEntry& e : entries)
        inFile.insert(e.dados.impressao.id);
    // The size is checked besides the set, because a print written twice would vanish in the set
    // of ids.
    QCOMPARE(entries.size(), 1000);
    QCOMPARE(inFile, written);
}

// A client killed at any moment of a write leaves a journal that reads, with every print it had
// finished writing.
void TestPrintJournal::writerKilledMidWrite()
{
    // Gathered over all rounds, as the journal in the test's folder is the same one throughout: a
    // later client must not lose what an earlier one wrote.
    QSet<QString> written;
    for (int round = 0; round < 8; ++round) {
        QProcess client;
        // Far more prints than the client gets to write before the kill, so it does not finish by
        // itself first.
        startWriter(client, 100000);
        QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
        // The kill comes after at least 5, 12, 19 and finally 54 ids, so it meets the file at
        // different sizes.
        const int wanted = 5 + round * 7;
        QByteArray out;
        // The state is checked as well, so a client that ends by itself does not leave the loop
        // waiting for ids that never come.
        while (out.count('\n') < wanted && client.state() == QProcess::Running) {
            client.waitForReadyRead(10000);
            out += client.readAllStandardOutput();
        }
        // Mid-write most of the time: each print rewrites the whole file.
        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished());
        // Ids the client printed between the last read and the kill are still in the pipe. Their
        // prints were finished, so they have to be in the journal too.
        out += client.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) // the last piece may be cut off
            written.insert(QString::fromLatin1(lines[i]));

        TJournalFile file(journalPath());
        QSet<QString> inFile;
        for (const TJournalEntry& e : file.Ler())
            inFile.insert(e.dados.impressao.id);
        QCOMPARE(file.RetirarMensagem(), QString());
        // Asks only that the written ids are among those in the file. The file may hold more: a
        // client killed after writing a print but before printing its id leaves one nobody heard
        // of.
        QVERIFY2(inFile.contains(written), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// A client reading the journal does not hold up another's read; a change waits for the readers.
void TestPrintJournal::readsShareTheLock()
{
    pointAt(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("tok"), 1);
    TPrintJournal(journalPath()).Anotar(105, 5, TImpressao::Nova());
    // The test plays a first reader by holding the lock file beside the journal. It is held by
    // pointer so that it can be released in the middle of the test.
    auto reading = std::make_unique<TFileLock>(journalPath() + QStringLiteral(".lock"), TFileLock::Shared);
    QVERIFY(reading->held());

    // Starts at -1 because 0 would be a valid number of entries; any value from 0 up means that
    // the read has ended.
    std::atomic<qsizetype> read { -1 };
    std::atomic<bool> changed { false };
    std::thread reader([&] { read = TJournalFile(journalPath()).Ler().size(); });
    // Gives up after the default time limit instead of waiting for ever, so a read that blocks
    // turns into a failed check.
    const bool readWhileHeld = QTest::qWaitFor([&] { return read.load() >= 0; });
    if (!readWhileHeld)
        reading.reset(); // lets a reader that waits for the lock end
    // Joined before the check, because a failing QVERIFY leaves the function, and destroying a
    // thread that was not joined ends the whole program.
    reader.join();
    QVERIFY(readWhileHeld);
    QCOMPARE(read.load(), qsizetype(1));

    std::thread writer([&] {
        TPrintJournal(journalPath()).Anotar(105, 6, TImpressao::Nova());
        changed = true;
    });
    // The lock has to go before the join: a change that waits for readers would otherwise wait for
    // this one, and the test for the change.
    reading.reset();
    writer.join();
    QVERIFY(changed);
    // The second print was added to the first, so the writer worked from what was in the file.
    QCOMPARE(TJournalFile(journalPath()).Ler().size(), 2);
}

// Earlier versions kept one journal for all accounts of a workstation: signing in takes the
// user's own prints over into the account's journal, once, and leaves the others there.
void TestPrintJournal::takeOverFromSharedJournal()
{
    const QString shared = QDir(m_folder->path()).filePath(QStringLiteral("shared.journal"));
    // These entries hold no print id, so recognising them when they come a second time has to rest
    // on the values given here.
    const auto entry = [](int usuario, int id, int qtde) {
        return QJsonObject { { "base_url", "http://127.0.0.1:9006" }, { "id_empresa", 1 },
            { "usuario", usuario }, { "id_doc_ctrl_usr", id }, { "qtde_impressao", qtde },
            { "impressa_em", "2026-03-01T10:00:00.000Z" }, { "ultima_tentativa", "erro_servidor" } };
    };
    // Two entries of user 1 around one of user 2, so taking the first few or the last few would
    // not pass.
    const QJsonArray before { entry(1, 105, 5), entry(2, 203, 3), entry(1, 107, 0) };
    writeTestFile(shared,
        QJsonDocument(
            QJsonObject { { "formato", "VexloGED.journal" }, { "versao", 1 }, { "impressoes", before } })
            .toJson());
    // The base URL has to equal the one in the entries, otherwise none of them would belong to the
    // user signed in.
    pointAt(QStringLiteral("http://127.0.0.1:9006"), m_ana, 1);

    TPrintJournal journal(journalPath());
    journal.Assumir(shared);
    const QList<TImpressaoPendente> mine = journal.Entradas();
    QCOMPARE(mine.size(), 2);
    // The prints keep their order from the shared file, and the outcome of the last attempt comes
    // along with them.
    QCOMPARE(mine[0].idDocCtrlUsr, 105);
    QCOMPARE(mine[1].idDocCtrlUsr, 107);
    QCOMPARE(mine[0].ultimaTentativa, TRegistroImpressao::ErroServidor);
    // What was taken over is removed from the shared file, while the print of user 2 stays for
    // that user's own sign-in.
    QCOMPARE(journalEntries(shared).size(), 1);
    QCOMPARE(journalEntries(shared).first().toObject().value(QLatin1String("usuario")).toInt(), 2);

    // The same entries again (a copy of the shared file restored): still two prints, not four.
    writeTestFile(shared,
        QJsonDocument(
            QJsonObject { { "formato", "VexloGED.journal" }, { "versao", 1 }, { "impressoes", before } })
            .toJson());
    journal.Assumir(shared);
    QCOMPARE(journal.Entradas().size(), 2);
    // Prints the account already has are still cleared from the shared file, so they do not come
    // up again at the next sign-in.
    QCOMPARE(journalEntries(shared).size(), 1);
}

// A program folder the account writes keeps the journal; an installed one (its journal a link to
// the shared file of earlier versions) leaves it to the account's own state folder.
void TestPrintJournal::whereTheJournalLives()
{
    QTemporaryDir state;
    // Points the state folder at a temporary place, so the test leaves the files of the account
    // running it alone.
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    setProgramFolder(m_folder->path());
    QCOMPARE(TAccountFiles::Own().journal, journalPath());
    QCOMPARE(TAccountFiles::SharedJournalOfEarlierVersions(), QString());

    // The target need not exist, since a link can be made without it. It is the link in the
    // journal's place that sends the journal to the account's state folder.
    QVERIFY(QFile::link(QStringLiteral("/var/lib/vexloged-printer/VexloGED.journal"), journalPath()));
    const QString own = state.filePath(QStringLiteral("vexloged-printer/VexloGED.journal"));
    QCOMPARE(TAccountFiles::Own().journal, own);
    QCOMPARE(TAccountFiles::SharedJournalOfEarlierVersions(), journalPath());
    // Asking for the paths has already made the folder, open to its owner alone. The User flags
    // repeat the owner's rights for the running account.
    QCOMPARE(QFile::permissions(state.filePath(QStringLiteral("vexloged-printer"))),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ExeUser);

    pointAt(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("tok"), 1);
    // Made without a path, the journal uses the account's own place worked out above, and the
    // print written next creates the file whose rights are checked.
    TPrintJournal journal;
    journal.Anotar(105, 5, TImpressao::Nova());
    // The User flags only mirror the owner's rights, so they are masked out; what remains must be
    // read and write for the owner and nothing for the group or others.
    QCOMPARE(QFile::permissions(own) & ~(QFile::ReadUser | QFile::WriteUser),
        QFile::ReadOwner | QFile::WriteOwner);
    qunsetenv("XDG_STATE_HOME");
}

// The status line in each language the program loads, the texts as written (C) among them, for one
// print and for several of each kind.
void TestPrintJournal::statusTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("aguardando");
    QTest::addColumn<int>("aguardandoLogin");
    QTest::addColumn<int>("recusadas");
    QTest::addColumn<QString>("texto");

    // With nothing waiting the line is empty, and no "0 impressões" is shown.
    QTest::newRow("pt_BR, none") << "pt_BR" << 0 << 0 << 0 << "";
    QTest::newRow("pt_BR, 1 waiting")
        << "pt_BR" << 1 << 0 << 0 << "1 impressão aguardando registro no serviço";
    QTest::newRow("pt_BR, 2 waiting")
        << "pt_BR" << 2 << 0 << 0 << "2 impressões aguardando registro no serviço";
    QTest::newRow("pt_BR, 1 for a sign-in")
        << "pt_BR" << 0 << 1 << 0 << "1 impressão aguardando novo login para registro no serviço";
    QTest::newRow("pt_BR, 3 for a sign-in")
        << "pt_BR" << 0 << 3 << 0 << "3 impressões aguardando novo login para registro no serviço";
    QTest::newRow("pt_BR, 1 refused")
        << "pt_BR" << 0 << 0 << 1 << "1 impressão recusada pelo serviço";
    QTest::newRow("pt_BR, 12 refused")
        << "pt_BR" << 0 << 0 << 12 << "12 impressões recusadas pelo serviço";
    // Each part takes its own singular or plural from its own number, here 2, 1 and 5, and the
    // parts are joined with "; ".
    QTest::newRow("pt_BR, all three")
        << "pt_BR" << 2 << 1 << 5
        << "2 impressões aguardando registro no serviço; 1 impressão aguardando novo login para registro no "
           "serviço; 5 impressões recusadas pelo serviço";
    QTest::newRow("en, 1 waiting") << "en" << 1 << 0 << 0
                                   << "1 print waiting for registration with the service";
    QTest::newRow("en, 2 waiting") << "en" << 2 << 0 << 0
                                   << "2 prints waiting for registration with the service";
    QTest::newRow("en, 1 for a sign-in")
        << "en" << 0 << 1 << 0
        << "1 print waiting for a new sign-in for registration with the service";
    QTest::newRow("en, 4 for a sign-in")
        << "en" << 0 << 4 << 0
        << "4 prints waiting for a new sign-in for registration with the service";
    QTest::newRow("en, 1 refused") << "en" << 0 << 0 << 1 << "1 print refused by the service";
    QTest::newRow("en, 2 refused") << "en" << 0 << 0 << 2 << "2 prints refused by the service";
    // The same wording as for pt_BR, but the singular and plural come from the catalogue of the
    // texts as written, which statusTexts() checks by file name.
    QTest::newRow("C, none") << "C" << 0 << 0 << 0 << "";
    QTest::newRow("C, 1 waiting") << "C" << 1 << 0 << 0 << "1 impressão aguardando registro no serviço";
    QTest::newRow("C, 2 waiting") << "C" << 2 << 0 << 0 << "2 impressões aguardando registro no serviço";
    QTest::newRow("C, 1 for a sign-in")
        << "C" << 0 << 1 << 0 << "1 impressão aguardando novo login para registro no serviço";
    QTest::newRow("C, 3 for a sign-in")
        << "C" << 0 << 3 << 0 << "3 impressões aguardando novo login para registro no serviço";
    QTest::newRow("C, 1 refused") << "C" << 0 << 0 << 1 << "1 impressão recusada pelo serviço";
    QTest::newRow("C, 12 refused") << "C" << 0 << 0 << 12 << "12 impressões recusadas pelo serviço";
    QTest::newRow("C, all three")
        << "C" << 2 << 1 << 5
        << "2 impressões aguardando registro no serviço; 1 impressão aguardando novo login para registro no "
           "serviço; 5 impressões recusadas pelo serviço";
    // A language without a catalogue of its own keeps the texts as written.
    QTest::newRow("de_DE, 7 waiting") << "de_DE" << 7 << 0 << 0 << "7 impressões aguardando registro no serviço";
}

void TestPrintJournal::statusTexts()
{
    QFETCH(QString, locale);
    QFETCH(int, aguardando);
    QFETCH(int, aguardandoLogin);
    QFETCH(int, recusadas);
    QFETCH(QString, texto);
    QTranslator translator;
    QVERIFY(loadProgramTranslation(translator, QLocale(locale), QStringLiteral(VEXLO_TRANSLATIONS_DIR)));
    // The language's own catalogue where there is one, else the one of the texts as written.
    const bool own = locale == u"pt_BR" || locale == u"en";
    // Checks which file was loaded, since pt_BR and the texts as written read the same and the
    // text alone could not show a wrong choice.
    QCOMPARE(QFileInfo(translator.filePath()).fileName(),
        own ? QStringLiteral("vexloged_%1.qm").arg(locale) : QStringLiteral("vexloged_plurals.qm"));
    // Qt asks the translator installed last first, so this one comes before the one installed for
    // the whole run.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString shown = TJournalTexts::Situacao(aguardando, aguardandoLogin, recusadas);
    // Removed before the comparison, which leaves the function when it fails, so the next row
    // starts from the translator of the whole run alone.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, texto);
}

QTEST_GUILESS_MAIN(TestPrintJournal)
#include "tst_printjournal.moc"
