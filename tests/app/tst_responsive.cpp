#include "Dialogs.h"
#include "DocService.h"
#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "FileLock.h"
#include "FilterHeader.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "JournalFile.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"
#include "PrintJournal.h"
#include "RawHttpPeer.h"
#include "RepositoryImages.h"
#include "ServiceGED.h"
#include "SessionDriver.h"
#include "SignedInWindow.h"
#include "TestFolder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <optional>

// The main window while the service is silent (a peer that reads each request and never
// answers): it keeps answering, a wait can be left, and closing ends it without losing a print.
class TestResponsive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersDuringWait();
    void leaveDownload_data();
    void leaveDownload();
    void refreshKeepsPlace();
    void leaveJournalRound();
    void endDuringWait_data();
    void endDuringWait();

private:
    void startSignedIn();
    // Runs steps once the window waits for the service; the wait blocks the caller of the
    // action, so they run inside it.
    // steps once a call is out and, when given, ready() holds.
    void duringWait(std::function<void()> steps, std::function<bool()> ready = {});
    void imprimir(int idDocCtrlUsr);
    bool focus(int idDocCtrlUsr);
    QString cell(int idDocCtrlUsr, int column);
    static RawHttpPeer::Step silent() { return RawHttpPeer::Step { {}, false, false, true }; }
    static RawHttpPeer::Step forward() { return RawHttpPeer::Step { {}, true }; }

    TdmRepository m_repository;
    std::unique_ptr<DocServiceProcess> m_service;
    std::unique_ptr<RawHttpPeer> m_peer;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TfrmGEDPrinterPrincipal> m_window;
    int m_aberturas = 0;
    QStringList m_messages;
};

namespace {

// Notes when a posted event reaches it, and whether the window still waited then.
class Receiver : public QObject {
public:
    std::function<bool()> waiting;
    QElapsedTimer sent;
    qint64 deliveredAfterMs = -1;
    bool deliveredDuringWait = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        deliveredAfterMs = sent.elapsed();
        deliveredDuringWait = waiting();
        return true;
    }
};

} // namespace

void TestResponsive::initTestCase()
{
    TDialogs::setMessageAnswerer(
        [this](QWidget*, const TDialogs::Message& message) { m_messages << message.text; });
}

void TestResponsive::init()
{
    m_service = std::make_unique<DocServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_peer = std::make_unique<RawHttpPeer>();
    m_peer->setUpstream(m_service->port());
    m_folder = std::make_unique<QTemporaryDir>();
    useTestProgramFolder(m_folder->path());
    gv().setBaseURL(m_peer->baseUrl());
    gv().setTokenCompany(m_service->companyToken());
    m_messages.clear();
    m_aberturas = 0;
    m_window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    m_window->setAbrirDocumento([this](TPrintSession& sessao, QWidget*) {
        ++m_aberturas;
        imprimirSemJanela(sessao, 1);
    });
}

void TestResponsive::cleanup()
{
    m_window.reset();
    m_peer.reset();
    m_service.reset();
}

void TestResponsive::startSignedIn()
{
    showSignedInAsAna(*m_window);
}

void TestResponsive::duringWait(std::function<void()> steps, std::function<bool()> ready)
{
    auto* timer = new QTimer(m_window.get());
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, timer, [this, timer, steps, ready] {
        if (!m_window->Chamada()->running() || (ready && !ready()))
            return;
        timer->stop();
        timer->deleteLater();
        steps();
    });
    timer->start();
}

bool TestResponsive::focus(int idDocCtrlUsr)
{
    QTableView* view = m_window->grid()->view();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, TDocumentosModel::ID);
        if (index.data().toInt() == idDocCtrlUsr) {
            view->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

QString TestResponsive::cell(int idDocCtrlUsr, int column)
{
    if (!focus(idDocCtrlUsr))
        return QStringLiteral("<not listed>");
    return m_window->grid()->view()->currentIndex().siblingAtColumn(column).data().toString();
}

void TestResponsive::imprimir(int idDocCtrlUsr)
{
    QVERIFY(focus(idDocCtrlUsr));
    // The action's rule is weighed when the event loop waits for events.
    QEventLoop idle;
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
}

// A download that never comes: the window takes a posted event at once, keeps its guarded
// actions disabled and shows the way out.
void TestResponsive::answersDuringWait()
{
    startSignedIn();
    m_peer->enqueue(silent());
    Receiver receiver;
    receiver.waiting = [this] { return m_window->Chamada()->running(); };
    bool guarded = false;
    bool cancelShown = false;
    duringWait([&] {
        guarded = !m_window->findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled()
            && !m_window->findChild<QAction*>(QStringLiteral("actLogOff"))->isEnabled();
        cancelShown = m_window->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->isVisible();
        receiver.sent.start();
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        // The wait ends 100 ms later: the event must have come before.
        QTimer::singleShot(100, m_window.get(), [this] { m_window->Chamada()->cancel(); });
    });
    imprimir(107);
    QTRY_VERIFY(!m_window->Processando());
    QVERIFY(receiver.deliveredAfterMs >= 0);
    QVERIFY(receiver.deliveredDuringWait);
    QVERIFY(guarded);
    QVERIFY(cancelShown);
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->isVisible());
}

void TestResponsive::leaveDownload_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancelar") << false;
}

// Leaving a download opens nothing, counts nothing and writes nothing down; the rows stay.
void TestResponsive::leaveDownload()
{
    QFETCH(bool, escape);
    startSignedIn();
    const int rows = m_window->grid()->view()->model()->rowCount();
    const QString before = cell(107, TDocumentosModel::QtdeImpressao);
    m_peer->enqueue(silent());
    QElapsedTimer leaving;
    duringWait([&] {
        leaving.start();
        if (escape)
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(
                m_window->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
    });
    imprimir(107);
    QTRY_VERIFY(!m_window->Processando());
    QVERIFY(leaving.isValid());
    QVERIFY2(leaving.elapsed() < 1000, qPrintable(QString::number(leaving.elapsed())));
    QCOMPARE(m_aberturas, 0);
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), rows);
    QCOMPARE(cell(107, TDocumentosModel::QtdeImpressao), before);
    QVERIFY(!m_window->Processando());
    QVERIFY(TJournalFile(m_folder->filePath(QStringLiteral("VexloGED.journal"))).Ler().isEmpty());
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("VexloGED.history"))));
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(0));
    QVERIFY(m_messages.isEmpty());
    // The window goes on as before: the next download comes.
    imprimir(107);
    QTRY_COMPARE(m_aberturas, 1);
}

// A refresh that arrives while a reader sits on a row under a filter keeps both.
void TestResponsive::refreshKeepsPlace()
{
    startSignedIn();
    TDocumentosGrid* grid = m_window->grid();
    QTableView* view = grid->view();
    QTest::mouseClick(grid->filterHeader()->prompt(), Qt::LeftButton);
    auto* filtro = grid->findChild<QLineEdit*>(QStringLiteral("tbvDocumentosSubCategoriaFiltro"));
    QVERIFY(filtro);
    filtro->setText(QStringLiteral("Financeiro"));
    const int shown = view->model()->rowCount();
    QVERIFY(shown >= 2);
    // The last row: a refresh that lost the place would show the first.
    const QModelIndex last = view->model()->index(shown - 1, TDocumentosModel::DescDocumento);
    view->setCurrentIndex(last);
    const QString id = last.siblingAtColumn(TDocumentosModel::ID).data().toString();

    // Another workstation prints meanwhile; the refresh brings its count.
    TServiceGED::PostAdicionaImpressaoDocumento(105);
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    m_window->AtualizarLista();
    QTRY_COMPARE(resets.size(), 1);

    QCOMPARE(filtro->text(), QStringLiteral("Financeiro"));
    QCOMPARE(view->model()->rowCount(), shown);
    const QModelIndex current = view->currentIndex();
    QCOMPARE(current.row(), shown - 1);
    QCOMPARE(current.column(), int(TDocumentosModel::DescDocumento));
    QCOMPARE(current.siblingAtColumn(TDocumentosModel::ID).data().toString(), id);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    QVERIFY(!selected.isEmpty());
    for (const QModelIndex& index : selected)
        QCOMPARE(index.siblingAtColumn(TDocumentosModel::ID).data().toString(), id);
}

// Cancelar during a refresh's round of waiting prints leaves it: the print stays in the journal,
// unanswered, and the next round finds it uncounted and counts it once.
void TestResponsive::leaveJournalRound()
{
    startSignedIn();
    const QString journalPath = m_folder->filePath(QStringLiteral("VexloGED.journal"));
    TPrintJournal(journalPath).Anotar(107, 0, TImpressao::Nova());
    m_peer->enqueue(silent()); // the round's registration
    QElapsedTimer leaving;
    // Once the registration is out: left before it, the silent answer would wait for the next.
    const auto registrationOut = [&] {
        const QList<QByteArray> requests = m_peer->requests();
        return std::any_of(requests.cbegin(), requests.cend(),
            [](const QByteArray& raw) { return requestLine(raw).contains("adicionaimpressaodocumento"); });
    };
    duringWait(
        [&] {
            leaving.start();
            QTest::mouseClick(
                m_window->findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton);
        },
        registrationOut);
    m_window->AtualizarLista();
    QTRY_VERIFY(leaving.isValid());
    QTRY_VERIFY(!m_window->ChamadaEmAndamento());
    QVERIFY2(leaving.elapsed() < 1000, qPrintable(QString::number(leaving.elapsed())));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("pnlStatus"))->text(),
        QStringLiteral("Atualização cancelada; a lista mostrada é a anterior."));
    QCOMPARE(TJournalFile(journalPath).Ler().size(), 1);

    m_window->AtualizarLista();
    QTRY_VERIFY(TJournalFile(journalPath).Ler().isEmpty());
    QTRY_VERIFY(!m_window->ChamadaEmAndamento());
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(1));
}

void TestResponsive::endDuringWait_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("phase");
    QTest::newRow("Fechar during a download") << "fechar"
                                              << "download";
    QTest::newRow("SIGTERM during a download") << "sinal"
                                               << "download";
    QTest::newRow("SIGTERM during a registration") << "sinal"
                                                   << "registro";
    // Another copy of the program holds the journal's sending lock, as its round does while its
    // request is slow.
    QTest::newRow("SIGTERM while another process holds the sending lock") << "sinal"
                                                                          << "bloqueio";
}

// Closing or the session's end during a wait ends the program within 2 s; a print whose
// registration was cut off stays in the journal, and the next sign-in sends it.
void TestResponsive::endDuringWait()
{
    QFETCH(QString, how);
    QFETCH(QString, phase);
    m_peer->enqueue(forward()); // the sign-in
    m_peer->enqueue(forward()); // the list
    if (phase != u"download")
        m_peer->enqueue(forward()); // the download comes; the registration does not
    if (phase != u"bloqueio")
        m_peer->enqueue(silent());
    const QString journalPath = m_folder->filePath(QStringLiteral("VexloGED.journal"));
    std::unique_ptr<TFileLock> sending;
    if (phase == u"bloqueio") {
        sending = TFileLock::TryExclusive(journalPath + QStringLiteral(".envio.lock"), 0600);
        QVERIFY(sending);
    }
    m_window.reset(); // its journal must be read again after the child wrote to it

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(VEXLO_TEST_BIN_DIR "/principal_child"),
        { how, phase, m_folder->path(), m_peer->baseUrl(), m_service->companyToken(),
            QString::fromLatin1(DocServiceProcess::kAna),
            QString::fromLatin1(DocServiceProcess::kDemoPassword), QStringLiteral("107") });
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QElapsedTimer started;
    started.start();
    while (!out.contains("esperando") && started.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("esperando"), out.constData());
    // The silent peer holds the request the child waits for.
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->requests().size(), phase == u"registro" ? 4 : 3, 30000);
    QElapsedTimer ending;
    ending.start();
    if (how == u"sinal")
        ::kill(pid_t(child.processId()), SIGTERM);
    else
        child.write("fechar\n");
    QVERIFY(child.waitForFinished(5000));
    QVERIFY2(ending.elapsed() < 2000, qPrintable(QString::number(ending.elapsed())));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);

    const int written = phase == u"download" ? 0 : 1;
    QCOMPARE(TJournalFile(journalPath).Ler().size(), written);

    // The other copy has ended its round; the next sign-in sends what waits, once.
    sending.reset();
    m_window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    startSignedIn();
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(written));
    QVERIFY(TJournalFile(journalPath).Ler().isEmpty());
}

QTEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
