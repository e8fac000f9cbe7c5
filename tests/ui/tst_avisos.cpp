/*
 * Drives the main window against a local service process and compares what the notification daemon
 * dunst recorded with the expected titles and texts. Each test gets a fresh daemon, service,
 * program folder and window; documents are added by writing straight into the service's database,
 * and a refresh then lets the window find them. A signal spy on the window's notifier tells when a
 * notice has gone out, and only then is dunst's history read. Tests that expect silence send a
 * known marker notice afterwards and check that nothing else arrived. Sign-in has to come before a
 * refresh, and dunst must own its bus name before the window is built.
 */
#include "AvisosDesktop.h"
#include "CupsJob.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"
#include "DocService.h"
#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "FDMemTable.h"
#include "GEDDocumento.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"
#include "PdfFixtures.h"
#include "QueueJobs.h"
#include "RawHttpPeer.h"
#include "RepositoryImages.h"
#include "SessionDriver.h"
#include "SignedInWindow.h"
#include "TestFolder.h"
#include "TrayIcon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/ipp.h>
#include <sqlite3.h>

// What reaches the desktop's notification service (dunst on the test's own session bus) and the
// tray menu, with the main window against the substitute service; and a desktop with no
// notification service at all.
class TestAvisos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newDocuments_data();
    void newDocuments();
    void activatingFocusesRow();
    void printOutcomes_data();
    void printOutcomes();
    void deviceAbortedJob();
    void refusedPrintToldOnce();
    void trayMenu();
    void noNotificationServer();

private:
    // One notice as dunst recorded it, so the text is the body as it crossed the bus, with any
    // escaping still in it.
    struct Recebida {
        QString titulo;
        QString texto;
        QString acao; // the default action offered
    };

    void startDunst();
    void stopDunst();
    // What dunst received since the last call, oldest first.
    QList<Recebida> received();
    void startSignedIn();
    // Releases a new document to the demo user 1, as a new control record of its own.
    void release(int id, const QString& assunto);
    void refresh();
    // Lets the event loop wait once, the moment the window weighs its actions again.
    void idle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    int focusedId() const;

    // Declared before the other members, so it is built first and destroyed after all of them.
    TdmRepository m_repository;
    QTemporaryDir m_work;
    // Null means that no daemon of this test is running; startDunst() and stopDunst() both rely on
    // that and do nothing when there is nothing to do.
    std::unique_ptr<QProcess> m_dunst;
    std::unique_ptr<DocServiceProcess> m_service;
    // Kept after cleanup() and replaced by the next init(), so the folder still exists while the
    // window is being destroyed.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TfrmGEDPrinterPrincipal> m_window;
    // Made anew for each test, so counts start at zero and cover notices from the test's start,
    // whether or not received() has read them.
    std::unique_ptr<QSignalSpy> m_delivered;
    // Highest dunst id already handed out by received(). It goes back to 0 with each new daemon,
    // which numbers its notices from the beginning again.
    int m_lastId = 0;
};

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

// Asks the bus whether the name has an owner; this says nothing about which process owns it.
bool serviceOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kNotifications);
}

// Gives an empty string when dunstctl cannot be started or takes over ten seconds. In received()
// that parses to an empty object and so to an empty list, which the callers' size checks then
// catch.
QString dunstctl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), args);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void TestAvisos::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected() && !qEnvironmentVariableIsEmpty("DISPLAY"),
        "run through tests/ui/run_desktop_bus.sh: a session bus and a display of the test's own");
    QVERIFY(m_work.isValid());
    QFile rc(m_work.filePath(QStringLiteral("dunstrc")));
    QVERIFY(rc.open(QIODevice::WriteOnly));
    // Markup read as dunst reads it by default on a desktop; nothing expires while the test looks.
    rc.write("[global]\n    markup = full\n"
             "[urgency_low]\n    timeout = 0\n[urgency_normal]\n    timeout = 0\n"
             "[urgency_critical]\n    timeout = 0\n");
    rc.close();
    TDialogs::setMessageAnswerer([](QWidget*, const TDialogs::Message&) {});
}

// The service is started before its URL and token are read, and the folder, URL and token are in
// place before the window is built. The spy comes last because it needs the window's notifier.
void TestAvisos::init()
{
    startDunst();
    m_service = std::make_unique<DocServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_folder = std::make_unique<QTemporaryDir>();
    useTestProgramFolder(m_folder->path());
    gv().setBaseURL(m_service->baseUrl());
    gv().setTokenCompany(m_service->companyToken());
    m_window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    m_delivered = std::make_unique<QSignalSpy>(m_window->Avisos()->Notificador(), &TDesktopNotifier::delivered);
}

// Takes things down in reverse order of use: the spy before the window it watches, the window
// before the service it talks to, and dunst at the end. The stop does nothing if the test has
// already stopped the daemon.
void TestAvisos::cleanup()
{
    m_delivered.reset();
    m_window.reset();
    m_service.reset();
    stopDunst();
}

void TestAvisos::startDunst()
{
    if (m_dunst)
        return;
    // Only one process can own the notification name, so a daemon already there would receive the
    // notices and the history read here would not be that of this test's dunst.
    QVERIFY2(!serviceOnBus(), "another notification service is on the test's bus");
    m_dunst = std::make_unique<QProcess>();
    m_dunst->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_dunst->start(
        QStringLiteral("dunst"), { QStringLiteral("-config"), m_work.filePath(QStringLiteral("dunstrc")) });
    QVERIFY2(m_dunst->waitForStarted(), "dunst: scripts/setup-deps.sh installs it");
    // A started process has not necessarily claimed its bus name yet, and a notice sent before
    // that would find no service.
    QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(), 10000);
    m_lastId = 0;
}

void TestAvisos::stopDunst()
{
    if (!m_dunst)
        return;
    m_dunst->terminate();
    QVERIFY(m_dunst->waitForFinished(10000));
    m_dunst.reset();
    // The wait lets the bus drop the name, since the next startDunst() fails if it is still
    // registered.
    QTRY_VERIFY(!serviceOnBus());
}

// Reads dunst's whole history and keeps only ids above the last one returned. With m_lastId at 2
// and a history of 4, 1, 3, 2, it returns 3 and 4 and moves m_lastId to 4; a second call then
// returns nothing. It also closes the notices on display, so a test that wants to act on one must
// do so before calling it.
QList<TestAvisos::Recebida> TestAvisos::received()
{
    // dunst enters a notice into its history when it closes, and with a timeout of 0 none closes
    // by itself.
    dunstctl({ QStringLiteral("close-all") });
    const QJsonObject root
        = QJsonDocument::fromJson(dunstctl({ QStringLiteral("history") }).toUtf8()).object();
    // The history is an array inside the "data" array. Any missing level yields an empty value, so
    // unexpected output ends as an empty list rather than an error here.
    const QJsonArray history = root.value(QStringLiteral("data")).toArray().at(0).toArray();
    QMap<int, Recebida> out;
    for (const QJsonValue& value : history) {
        const QJsonObject n = value.toObject();
        // dunst wraps each value in an object of its own, with the value proper under "data".
        const auto field = [&n](const char* key) {
            return n.value(QLatin1String(key)).toObject().value(QStringLiteral("data")).toVariant();
        };
        const int id = field("id").toInt();
        if (id <= m_lastId)
            continue;
        out.insert(id,
            { field("summary").toString(), field("body").toString(),
                field("default_action_name").toString() });
    }
    // In the order sent: dunst lists its history by urgency too.
    if (!out.isEmpty())
        m_lastId = out.lastKey();
    // The map is sorted by id, which gives the order of sending.
    return out.values();
}

void TestAvisos::startSignedIn()
{
    showSignedInAsAna(*m_window);
}

// Writes into the database file of the running service. One id serves as document, image and
// control record, so an id may be used only once per test; a duplicate would make an insert fail
// and the comparison with SQLITE_DONE report it.
void TestAvisos::release(int id, const QString& assunto)
{
    const QByteArray path
        = QDir(m_service->dataDir()).filePath(QStringLiteral("docservice.sqlite3")).toUtf8();
    sqlite3* db = nullptr;
    // Captured by reference because the handle is set only afterwards. The guard also covers the
    // early returns hidden in QCOMPARE, and closing a null handle does nothing.
    const auto close = qScopeGuard([&db] { sqlite3_close(db); });
    // Without the create flag a wrong path fails here instead of leaving a new, empty database.
    QCOMPARE(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The service may hold a lock on the same file; this waits up to five seconds instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    // Category 7 takes the rule without a limit for user 1.
    const QByteArray text = assunto.toUtf8();
    for (const char* sql : { "insert into ged_documentos (doc_id, cat_id, doc_data, assunto, usuario) "
                             "values (?1, 7, '2026-12-01', ?2, 1)",
             "insert into ged_imagens (img_id, doc_id, img_tipo, diretorio_arquivo, nome_arquivo, "
             "salvo_em_disco, zip) values (?1, ?1, 'PDF', 'documentos', 'novo.pdf', 'S', 'N')",
             "insert into ged_doc_ctrl_usr values (?1, 1, 1, ?1, 0, 0)" }) {
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_int(stmt, 1, id);
        // The count is the highest parameter number, not the number of uses: 2 for the first
        // statement, 1 for the other two although they repeat ?1. Binding the subject to those
        // would be out of range.
        if (sqlite3_bind_parameter_count(stmt) > 1)
            sqlite3_bind_text(stmt, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        // Finalized before the result is compared, because a failing QCOMPARE returns at once and
        // a statement left open would keep the database from closing.
        sqlite3_finalize(stmt);
        QCOMPARE(rc, SQLITE_DONE);
    }
}

// Calls the timer's handler directly, so no test waits for an interval, and returns once no call
// is in progress.
void TestAvisos::refresh()
{
    m_window->TimerTimer();
    // The round and the list follow on without blocking the window.
    QTRY_VERIFY(!m_window->ChamadaEmAndamento());
}

// Reads the ID column of the current row whatever column is current. Without a current row the
// result is 0, which matches none of the ids used here.
int TestAvisos::focusedId() const
{
    return m_window->grid()->view()->currentIndex().siblingAtColumn(TDocumentosModel::ID).data().toInt();
}

void TestAvisos::newDocuments_data()
{
    QTest::addColumn<QStringList>("before"); // released before the sign-in
    QTest::addColumn<QStringList>("after"); // released before the next refresh
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");

    QTest::newRow("one new record") << QStringList {} << QStringList { "Procedimento de recepção, revisão 4" }
                                    << "Novo documento para impressão"
                                    << "Procedimento de recepção, revisão 4";
    // Documents already there at sign-in must not be announced: of the three released here, only
    // the last may appear.
    QTest::newRow("first list after sign-in")
        << QStringList { "Já na lista A", "Já na lista B" } << QStringList { "Depois do login" }
        << "Novo documento para impressão"
        << "Depois do login";
    // Several documents found in one refresh share a single notice, with the number in the title
    // and one subject per line.
    QTest::newRow("three new records") << QStringList {} << QStringList { "Manual A", "Manual B", "Manual C" }
                                       << "3 novos documentos para impressão"
                                       << "Manual A\nManual B\nManual C";
    // The text names at most three subjects and then counts the rest: five released, three named,
    // "e mais 2".
    QTest::newRow("five new records")
        << QStringList {} << QStringList { "Manual A", "Manual B", "Manual C", "Manual D", "Manual E" }
        << "5 novos documentos para impressão"
        << "Manual A\nManual B\nManual C\ne mais 2";
}

// The ids run on from the first list to the second: with two documents before sign-in they get
// 9001 and 9002, and the later one 9003.
void TestAvisos::newDocuments()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    int id = 9001;
    for (const QString& assunto : before)
        release(id++, assunto);
    startSignedIn();
    // This refresh must stay silent, since the count of 1 further down covers both refreshes.
    refresh();
    for (const QString& assunto : after)
        release(id++, assunto);
    refresh();
    QTRY_COMPARE(m_delivered->count(), 1);
    const QList<Recebida> got = received();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().titulo, titulo);
    QCOMPARE(got.first().texto, texto);
}

void TestAvisos::activatingFocusesRow()
{
    startSignedIn();
    release(9101, QStringLiteral("Instrução de trabalho nova"));
    refresh();
    QTRY_COMPARE(m_delivered->count(), 1);
    // Starts from another row, as the later check would prove nothing if the new document already
    // had the focus.
    m_window->grid()->view()->setCurrentIndex(m_window->grid()->view()->model()->index(0, 0));
    QVERIFY(focusedId() != 9101);
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());

    // Invokes the default action of the notice on display, as a click would. The notice must still
    // be open, so received() is not called in this test.
    dunstctl({ QStringLiteral("action"), QStringLiteral("0") });
    QTRY_COMPARE(focusedId(), 9101);
    QVERIFY(!m_window->isMinimized());
    QVERIFY(m_window->grid()->view()->hasFocus());
}

void TestAvisos::printOutcomes_data()
{
    QTest::addColumn<QString>("outcome"); // "parada": the job stopped at the printer
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("looked"); // the window is looked at
    QTest::addColumn<QString>("titulo"); // empty: nothing told
    QTest::addColumn<QString>("texto");

    QTest::newRow("aborted by the device")
        << "abortada"
        << "o dispositivo recusou o trabalho" << true << "Impressão abortada"
        << "A impressão na impressora VexloNotify-falha foi abortada: o dispositivo recusou o trabalho";
    // An empty reason changes the sentence: it ends in a full stop, with no colon and nothing
    // after it.
    QTest::newRow("cancelled, no reason") << "cancelada"
                                          << "" << true << "Impressão cancelada"
                                          << "A impressão na impressora VexloNotify-falha foi cancelada.";
    QTest::newRow("stopped at the printer")
        << "parada"
        << "sem papel na bandeja 2" << true << "Impressão parada"
        << "A impressora VexloNotify-falha está parada: sem papel na bandeja 2";
    // dunst reads markup: what a printer says arrives escaped, to be shown as the text it is.
    QTest::newRow("markup in the reason is text") << "abortada"
                                                  << "<b>toner</b> & cilindro" << true << "Impressão abortada"
                                                  << "A impressão na impressora VexloNotify-falha foi "
                                                     "abortada: &lt;b&gt;toner&lt;/b&gt; &amp; cilindro";
    // A successful print is announced only if the window is not being looked at; this row and the
    // next differ in nothing else.
    QTest::newRow("printed, window looked at") << "impressa"
                                               << "" << true << ""
                                               << "";
    QTest::newRow("printed, window minimised") << "impressa"
                                               << "" << false << "Impressão concluída"
                                               << "O documento saiu na impressora VexloNotify-falha.";
}

void TestAvisos::printOutcomes()
{
    QFETCH(QString, outcome);
    QFETCH(QString, reason);
    QFETCH(bool, looked);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    startSignedIn();
    if (!looked) {
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
    }
    const QString printer = QStringLiteral("VexloNotify-falha");
    if (outcome == u"parada")
        m_window->Avisos()->AvisarParada(printer, reason);
    else
        m_window->Avisos()->AvisarDesfecho(printer, outcome, reason);
    // What follows on the bus shows that nothing came before it.
    m_window->Avisos()->AvisarParada(QStringLiteral("VexloNotify-marca"), QString());
    // The marker is always counted, so a row that expects silence waits for 1 and the others for
    // 2.
    QTRY_COMPARE(m_delivered->count(), titulo.isEmpty() ? 1 : 2);
    const QList<Recebida> got = received();
    QCOMPARE(got.size(), titulo.isEmpty() ? 1 : 2);
    // The marker was sent last, so it has the highest id. Its empty reason also checks the short
    // form of the stopped-printer text.
    QCOMPARE(got.last().texto, QStringLiteral("A impressora VexloNotify-marca está parada."));
    if (titulo.isEmpty())
        return;
    QCOMPARE(got.first().titulo, titulo);
    QCOMPARE(got.first().texto, texto);
    QCOMPARE(got.first().acao, QStringLiteral("default"));
}

// A real queue whose device fails every job (scripts/start-printer.sh makes it): the job ends
// aborted, and what the printer said reaches the desktop with the printer's name.
void TestAvisos::deviceAbortedJob()
{
    const QString queue = QStringLiteral("VexloNotify-falha");
    QVERIFY2(IsCupsQueue(queue), "scripts/start-printer.sh makes the queue VexloNotify-falha");
    startSignedIn();
    m_window->showMinimized();
    const QByteArray pdf = makeNumberedPdf(1);
    const int job = SubmitPdfJob(queue, { QByteArrayView(pdf) }, CupsJobOptions {});
    QVERIFY(job > 0);
    // The state is polled for up to a minute, because the job has to pass through CUPS and fail at
    // the device first.
    QTRY_COMPARE_WITH_TIMEOUT(queueJob(job).state, int(IPP_JSTATE_ABORTED), 60000);
    const QString reason = queueJob(job)["job-printer-state-message"];
    QCOMPARE(reason, QStringLiteral("bandeja de saída emperrada"));

    // The test itself hands over the outcome, using the reason read from the real job, so what is
    // checked is the path from CUPS's message to the notice.
    m_window->Avisos()->AvisarDesfecho(queue, QStringLiteral("abortada"), reason);
    QTRY_COMPARE(m_delivered->count(), 1);
    const QList<Recebida> got = received();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().titulo, QStringLiteral("Impressão abortada"));
    QCOMPARE(got.first().texto,
        QStringLiteral(
            "A impressão na impressora VexloNotify-falha foi abortada: bandeja de saída emperrada"));
}

// Puts a scripted peer between window and service to refuse one print, then checks that the
// refusal is told once and not again by later refreshes.
void TestAvisos::refusedPrintToldOnce()
{
    RawHttpPeer peer;
    peer.setUpstream(QUrl(m_service->baseUrl()).port());
    gv().setBaseURL(peer.baseUrl());
    m_window->setAbrirDocumento([](TPrintSession& sessao, QWidget*) { imprimirSemJanela(sessao, 1); });
    // Released before sign-in, so the document is in the first list and raises no notice of its
    // own that would upset the counts.
    release(9401, QStringLiteral("Sem limite de impressões"));
    startSignedIn();
    QTableView* view = m_window->grid()->view();
    // Searches by id because the position of the new document in the list is not known.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, TDocumentosModel::ID).data().toInt() == 9401)
            view->setCurrentIndex(view->model()->index(row, TDocumentosModel::ID));
    QCOMPARE(focusedId(), 9401);
    // The print action is enabled or disabled when the event loop goes idle, so it must run once
    // after the selection before the button can be used.
    idle();
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
    // Queued only now, after sign-in and listing, so that the steps meet the print's own requests:
    // the first is for the download, the 404 for the request that follows.
    peer.enqueue(RawHttpPeer::Step { {}, true }); // the download
    peer.enqueue(RawHttpPeer::reply(404, "{\"erro\":\"registro não encontrado\"}"));
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
    QTRY_COMPARE(m_delivered->count(), 1);
    // Two more rounds give a repeated notice the chance to appear. The marker then has to be
    // number 2; a repeat would make the total 3.
    refresh();
    refresh();
    m_window->Avisos()->AvisarParada(QStringLiteral("VexloNotify-marca"), QString());
    QTRY_COMPARE(m_delivered->count(), 2);

    const QList<Recebida> got = received();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.first().titulo, QStringLiteral("Impressão recusada pelo serviço"));
    // The notice has to name the record, so that the user can tell which document was refused.
    QVERIFY2(got.first().texto.contains(QStringLiteral("registro 9401")), qPrintable(got.first().texto));
    // The service's own words stay out of the desktop's notices.
    QVERIFY2(!got.first().texto.contains(QStringLiteral("não encontrado")), qPrintable(got.first().texto));
    QCOMPARE(got.last().texto, QStringLiteral("A impressora VexloNotify-marca está parada."));
}

void TestAvisos::trayMenu()
{
    TTrayIcon* tray = m_window->Avisos()->Bandeja();
    QVERIFY2(tray->toolTip().contains(QStringLiteral("ninguém conectado")), qPrintable(tray->toolTip()));
    startSignedIn();
    const int rows = m_window->tbDocumentos()->RecordCount();
    // The tooltip expected below is in the plural, which needs more than one row.
    QVERIFY(rows > 1);
    QCOMPARE(tray->toolTip(),
        QStringLiteral("%1: Ana Souza, %2 documentos pendentes")
            .arg(QCoreApplication::applicationName())
            .arg(rows));

    release(9201, QStringLiteral("Trazido pela bandeja"));
    // No refresh() here: the menu entry alone has to fetch the new document, and the tooltip has
    // to follow the new number of rows.
    tray->menu()->findChild<QAction*>(QStringLiteral("actBandejaAtualizar"))->trigger();
    QTRY_COMPARE(m_window->tbDocumentos()->RecordCount(), rows + 1);
    QVERIFY2(
        tray->toolTip().contains(QStringLiteral("%1 documentos").arg(rows + 1)), qPrintable(tray->toolTip()));

    tray->menu()->findChild<QAction*>(QStringLiteral("actBandejaFechar"))->trigger();
    QTRY_VERIFY(!m_window->isVisible());
}

// The daemon is stopped after init() has built the window, so the service disappears while the
// program is running. The list and the print must work on regardless.
void TestAvisos::noNotificationServer()
{
    stopDunst();
    QSignalSpy failed(m_window->Avisos()->Notificador(), &TDesktopNotifier::failed);
    const QRegularExpression missing(QStringLiteral("no notification service"));
    // Together these two allow the warning exactly once: the first occurrence is expected and
    // swallowed, and the test fails if it does not come or if another follows.
    QTest::ignoreMessage(QtWarningMsg, missing);
    QTest::failOnWarning(missing);
    m_window->setAbrirDocumento([](TPrintSession& sessao, QWidget*) { imprimirSemJanela(sessao, 1); });
    startSignedIn();
    release(9301, QStringLiteral("Sem ninguém para avisar"));
    refresh();
    QCOMPARE(m_window->tbDocumentos()->RecordCount() > 0, true);
    // The first failure is the notice for document 9301; the outcome reported by hand at the end
    // makes the second.
    QTRY_COMPARE(failed.count(), 1);

    // The print goes on and is counted; its outcome is dropped as quietly.
    QTableView* view = m_window->grid()->view();
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, TDocumentosModel::ID).data().toInt() == 9301)
            view->setCurrentIndex(view->model()->index(row, TDocumentosModel::ID));
    QCOMPARE(focusedId(), 9301);
    idle();
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
    // The print counter in the row shows that the print was registered although nobody could be
    // notified.
    QTRY_COMPARE(view->currentIndex().siblingAtColumn(TDocumentosModel::QtdeImpressao).data().toString(),
        QStringLiteral("1"));
    m_window->Avisos()->AvisarDesfecho(QStringLiteral("VexloNotify-falha"), QStringLiteral("abortada"),
        QStringLiteral("o dispositivo recusou o trabalho"));
    QTRY_COMPARE(failed.count(), 2);
    // An attempt without a service must count as failed only, and not as delivered too.
    QCOMPARE(m_delivered->count(), 0);
}

QTEST_MAIN(TestAvisos)
#include "tst_avisos.moc"
