#include "AccountLayout.h"
#include "Dialogs.h"
#include "DocService.h"
#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "FDMemTable.h"
#include "FilterHeader.h"
#include "GEDDocumento.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"
#include "PdfEngineModule.h"
#include "RawHttpPeer.h"
#include "RepositoryImages.h"
#include "ServiceGED.h"
#include "SessionDriver.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QAccessible>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <optional>

// The main window against the substitute service: sign-in at start-up, the list, the action
// rules, printing (the print window answered in its place) and the refresh.
class TestPrincipal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cancelAtStartUp();
    void deepSignInAnswer();
    void printRules_data();
    void printRules();
    void previewAndPrinterFlags();
    void everyPrintOfOneOpeningCounted();
    void printWindowError();
    void timerTickDuringPrint();
    void logOffThenOtherUser();
    void noSignInAfterLogOff();
    void oneSignInWindowAtATime();
    void refreshReplacesLocalCount();
    void unconfirmedPrintKeepsQuotaUsed();
    void refusedPrintToldOnce();
    void unreadableJournalSetAside();
    void keyboardAndAccessibility();
    void keyboardOnly();
    void captionsAtDefaultSize();
    void layoutRememberedPerAccount();

private:
    struct Abertura {
        int impressas;
        int permitidas;
        bool visualizar;
        bool selImpressora;
        QByteArray bytes;
        bool hadStream;
    };

    // Shows a window and answers the start-up sign-in: as that user, or with Cancela.
    void startSignedIn(const QString& email);
    void startCancelled();
    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }
    // Lets the event loop wait once, the moment the window re-evaluates its action rules.
    void idle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Focuses the first row of that control record; false when it is not listed.
    bool focus(int idDocCtrlUsr);
    QString cell(int idDocCtrlUsr, int column);
    void print(bool printed = true);
    // Waits until no call is out, then once more for the idle update.
    void settle();
    // The timer's round, to its end.
    void refresh();

    TdmRepository m_repository;
    std::unique_ptr<DocServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The user's configuration folder, where the window keeps its layout.
    QTemporaryDir m_config;
    std::unique_ptr<TfrmGEDPrinterPrincipal> m_window;
    QList<Abertura> m_aberturas;
    QStringList m_messages;
    std::function<void()> m_duringPrint;
    int m_printsPerOpening = 1;
};

namespace {

const QString kSenha = QString::fromLatin1(DocServiceProcess::kDemoPassword);

} // namespace

void TestPrincipal::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    TDialogs::setMessageAnswerer(
        [this](QWidget*, const TDialogs::Message& message) { m_messages << message.text; });
}

void TestPrincipal::init()
{
    // Prints change the service's counts: every case gets a fresh one.
    m_service = std::make_unique<DocServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_folder = std::make_unique<QTemporaryDir>();
    QFile::remove(TAccountLayout::settingsFile());
    useTestProgramFolder(m_folder->path());
    gv().setBaseURL(m_service->baseUrl());
    gv().setTokenCompany(m_service->companyToken());
    m_messages.clear();
    m_aberturas.clear();
    m_duringPrint = nullptr;
    m_window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    m_printsPerOpening = 1;
    m_window->setAbrirDocumento([this](TPrintSession& sessao, QWidget*) {
        const TDocumentoPendente& documento = sessao.Documento();
        QIODevice* stream = sessao.Stream();
        m_aberturas.append({ sessao.QtdeImpressa(), documento.cota.permitidas, documento.permiteVisualizar,
            documento.permiteSelImpressora, stream ? stream->readAll() : QByteArray(), stream != nullptr });
        if (m_duringPrint)
            m_duringPrint();
        // As the print window does: each print written down before its job, registered after.
        imprimirSemJanela(sessao, m_aberturas.last().bytes.startsWith("%PDF") ? m_printsPerOpening : 0);
    });
}

void TestPrincipal::cleanup()
{
    m_window.reset();
    QVERIFY(!QApplication::activeModalWidget());
    m_service.reset();
}

void TestPrincipal::startSignedIn(const QString& email)
{
    whenModal<TfrmLogin>([email](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(email);
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_window->Logado());
    QTRY_VERIFY(m_window->tbDocumentos());
    settle();
}

void TestPrincipal::startCancelled()
{
    whenModal<TfrmLogin>([](TfrmLogin& dialog) { QTest::mouseClick(dialog.btnCancela, Qt::LeftButton); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_window->findChild<QTimer*>(QStringLiteral("Timer"))->isActive());
    idle();
}

bool TestPrincipal::focus(int idDocCtrlUsr)
{
    QTableView* view = m_window->grid()->view();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, TDocumentosModel::ID);
        if (index.data().toString() == QString::number(idDocCtrlUsr)) {
            view->setCurrentIndex(index);
            idle();
            return true;
        }
    }
    return false;
}

QString TestPrincipal::cell(int idDocCtrlUsr, int column)
{
    if (!focus(idDocCtrlUsr))
        return QStringLiteral("<not listed>");
    return m_window->grid()->view()->currentIndex().siblingAtColumn(column).data().toString();
}

void TestPrincipal::print(bool)
{
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
    QTRY_VERIFY(!m_window->Processando());
    settle();
}

void TestPrincipal::settle()
{
    QTRY_VERIFY(!m_window->ChamadaEmAndamento());
    idle();
}

void TestPrincipal::refresh()
{
    m_window->TimerTimer();
    settle();
}

// A sign-in answer of 200 KB of "[" (a broken service, or anything between on plain http) is
// refused with a message; the program stays up and the next attempt signs in.
void TestPrincipal::deepSignInAnswer()
{
    RawHttpPeer peer;
    const QList<QByteArray> json { "Content-Type: application/json" };
    peer.enqueue(RawHttpPeer::reply(200, QByteArray(200 * 1024, '['), json));
    peer.enqueue(RawHttpPeer::reply(
        200, R"({"token":"t2","user":{"id":1,"name":"n","email":"e","avatar_url":"","adm":false}})", json));
    peer.enqueue(RawHttpPeer::reply(200, "[]", json));
    gv().setBaseURL(peer.baseUrl());
    bool openAfterFirst = false;
    whenModal<TfrmLogin>([&openAfterFirst](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QStringLiteral("e"));
        dialog.edtSenha->setText(QStringLiteral("p"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        openAfterFirst = dialog.isVisible();
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_window->Logado());
    settle();
    QVERIFY(openAfterFirst);
    QCOMPARE(m_messages,
        QStringList { QStringLiteral(
            "A resposta do serviço ao login não pôde ser lida: tem mais de 512 níveis aninhados.") });
    QCOMPARE(gv().TokenAuth(), QStringLiteral("t2"));
    QCOMPARE(peer.requests().size(), 3);
}

void TestPrincipal::cancelAtStartUp()
{
    startCancelled();
    QVERIFY(!m_window->Logado());
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 0);
    QVERIFY(action("actFechar")->isEnabled());
    QVERIFY(action("actLogin")->isEnabled());
    QVERIFY(!action("actLogOff")->isEnabled());
    QVERIFY(!action("actImprimir")->isEnabled());
    QCOMPARE(m_window->findChild<QTimer*>(QStringLiteral("Timer"))->interval(), 120000);
    refresh();
    QVERIFY(!m_window->tbDocumentos());

    // Leaving the window and coming back does not bring the dialog back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::qWait(100);
    QVERIFY(!QApplication::activeModalWidget());

    // The Login button does.
    whenModal<TfrmLogin>([](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QString::fromLatin1(DocServiceProcess::kBruno));
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
    QVERIFY(m_window->Logado());
    settle();
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 3);
}

void TestPrincipal::printRules_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("prints");
    QTest::addColumn<QList<int>>("countsSeen"); // qtde_impressao handed to the print window each time
    QTest::addColumn<bool>("enabledAfter");

    QTest::newRow("no limit, twice") << 105 << 2 << QList<int> { 5, 6 } << true;
    QTest::newRow("limit two, from none") << 101 << 2 << QList<int> { 0, 1 } << false;
    QTest::newRow("limit one used on its own rule") << 104 << 0 << QList<int> {} << false;
}

void TestPrincipal::printRules()
{
    QFETCH(int, id);
    QFETCH(int, prints);
    QFETCH(QList<int>, countsSeen);
    QFETCH(bool, enabledAfter);

    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 7);
    QVERIFY(focus(id));
    const int before = cell(id, TDocumentosModel::QtdeImpressao).toInt();
    for (int i = 0; i < prints; ++i) {
        QVERIFY(action("actImprimir")->isEnabled());
        print();
    }
    QCOMPARE(action("actImprimir")->isEnabled(), enabledAfter);
    QList<int> seen;
    for (const Abertura& a : std::as_const(m_aberturas)) {
        seen << a.impressas;
        QVERIFY(a.bytes.startsWith("%PDF"));
    }
    QCOMPARE(seen, countsSeen);
    QCOMPARE(cell(id, TDocumentosModel::QtdeImpressao).toInt(), before + prints);
    QVERIFY(!m_window->Processando());
    QVERIFY(m_messages.isEmpty());

    // The service counted every print (a row whose quota is used up leaves the list).
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    int counted = -1;
    for (table->First(); !table->Eof(); table->Next()) {
        if (table->FieldByName(QStringLiteral("id_doc_ctrl_usr")).AsInteger() == id)
            counted = table->FieldByName(QStringLiteral("qtde_impressao")).AsInteger();
    }
    QCOMPARE(counted, enabledAfter || prints == 0 ? before + prints : -1);
}

// Rows from a scripted service: "s" is no preview; counts that are empty or not whole numbers
// keep the row from printing, without an error box at every idle moment.
void TestPrincipal::previewAndPrinterFlags()
{
    RawHttpPeer peer;
    const QByteArray json = "application/json";
    peer.enqueue(RawHttpPeer::reply(200,
        R"({"token":"t","user":{"id":1,"name":"n","email":"e","avatar_url":"","adm":false}})",
        { "Content-Type: " + json }));
    auto row = [](int id, const char* impressas, const char* permitidas, const char* vis, const char* sel) {
        return QByteArray(R"({"id_doc_ctrl_usr":)") + QByteArray::number(id) + R"(,"qtde_impressao":)"
            + impressas + R"(,"qtde_imp_permitida":)" + permitidas + R"(,"permite_visualizar":")" + vis
            + R"(","permite_sel_printer":")" + sel + R"(","diretorio_arquivo":"d","nome_arquivo":"a.pdf"})";
    };
    peer.enqueue(RawHttpPeer::reply(200,
        "[" + row(1, "0", "0", "s", "S") + "," + row(2, "0", "0", "S", "n") + ","
            + row(3, "null", "2", "S", "S") + "," + row(4, R"("")", "2", "S", "S") + ","
            + row(5, "1", R"("x")", "S", "S") + "]",
        { "Content-Type: " + json }));
    peer.enqueue(RawHttpPeer::reply(200, "%PDF-1.4 um"));
    peer.enqueue(RawHttpPeer::reply(200, "{}"));
    peer.enqueue(RawHttpPeer::reply(200, "%PDF-1.4 dois"));
    peer.enqueue(RawHttpPeer::reply(200, "{}"));
    gv().setBaseURL(peer.baseUrl());
    startSignedIn(QStringLiteral("e"));
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 5);

    for (int id : { 3, 4, 5 }) {
        QVERIFY(focus(id));
        QVERIFY(!action("actImprimir")->isEnabled());
    }
    QVERIFY(m_messages.isEmpty());

    QVERIFY(focus(1));
    print();
    QVERIFY(focus(2));
    print();
    QCOMPARE(m_aberturas.size(), 2);
    QCOMPARE(m_aberturas[0].visualizar, false);
    QCOMPARE(m_aberturas[0].selImpressora, true);
    QCOMPARE(m_aberturas[1].visualizar, true);
    QCOMPARE(m_aberturas[1].selImpressora, false);
    const auto requests = peer.requests();
    QCOMPARE(requests.size(), 6);
    // Folder, a backslash, name (the backslash as the request client writes it).
    QVERIFY(requestLine(requests[2]).startsWith("GET /fileserver/download/?nomearquivo=d"));
    QVERIFY(requestLine(requests[2]).endsWith("a.pdf HTTP/1.1"));
    QCOMPARE(requestLine(requests[3]), QByteArray("POST /ged/adicionaimpressaodocumento/?id=1 HTTP/1.1"));
    QCOMPARE(requestLine(requests[5]), QByteArray("POST /ged/adicionaimpressaodocumento/?id=2 HTTP/1.1"));
}

// Contrato (two files, so two rows; two prints allowed) printed twice in one opening: both
// rows count both prints at once, and the service counts two.
void TestPrincipal::everyPrintOfOneOpeningCounted()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    m_printsPerOpening = 2;
    QVERIFY(focus(101));
    print();
    QCOMPARE(m_aberturas.size(), 1);
    QAbstractItemModel* model = m_window->grid()->view()->model();
    QStringList counts;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, TDocumentosModel::ID).data().toString() == u"101")
            counts << model->index(row, TDocumentosModel::QtdeImpressao).data().toString();
    }
    QCOMPARE(counts, QStringList({ "2", "2" }));
    QVERIFY(!action("actImprimir")->isEnabled());
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 101), std::optional<int>(2));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("pnlStatus"))->text(), QString());
}

void TestPrincipal::printWindowError()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    m_window->setAbrirDocumento([](TPrintSession&, QWidget*) {
        throw VexloError(QStringLiteral("O documento não pôde ser aberto"));
    });
    QVERIFY(focus(107));
    print();
    QCOMPARE(m_messages, QStringList { QStringLiteral("O documento não pôde ser aberto") });
    QVERIFY(!m_window->Processando());
    QCOMPARE(cell(107, TDocumentosModel::QtdeImpressao), QStringLiteral("0"));
    QVERIFY(action("actImprimir")->isEnabled());
}

void TestPrincipal::timerTickDuringPrint()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    auto* timer = m_window->findChild<QTimer*>(QStringLiteral("Timer"));
    QSignalSpy resets(m_window->grid()->model(), &QAbstractItemModel::modelReset);
    TFDMemTable* shown = m_window->tbDocumentos();
    m_duringPrint = [&] {
        QVERIFY(m_window->Processando());
        timer->setInterval(5);
        QTest::qWait(60);
        timer->setInterval(120000);
    };
    QVERIFY(focus(107));
    print();
    QCOMPARE(m_aberturas.size(), 1);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(m_window->tbDocumentos(), shown);
    QCOMPARE(cell(107, TDocumentosModel::QtdeImpressao), QStringLiteral("1"));

    // Once the print is done, a tick refreshes.
    refresh();
    QTRY_COMPARE(resets.size(), 1);
}

void TestPrincipal::logOffThenOtherUser()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    auto* timer = m_window->findChild<QTimer*>(QStringLiteral("Timer"));
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogOff")), Qt::LeftButton);
    idle();
    QVERIFY(!m_window->Logado());
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 0);
    QVERIFY(!action("actImprimir")->isEnabled());
    QVERIFY(action("actLogin")->isEnabled());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 120000);
    // Signed off: the token and the user are gone, the company stays.
    QVERIFY(gv().TokenAuth().isEmpty());
    QCOMPARE(gv().User().id(), 0);
    QCOMPARE(gv().User().email(), QString());
    QCOMPARE(gv().User().ID_Empresa(), 1);

    whenModal<TfrmLogin>([](TfrmLogin& dialog) {
        QCOMPARE(dialog.edtUsuario->text(), QString::fromLatin1(DocServiceProcess::kAna));
        dialog.edtUsuario->setText(QString::fromLatin1(DocServiceProcess::kBruno));
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
    settle();
    QVERIFY(m_window->Logado());
    QStringList ids;
    QAbstractItemModel* model = m_window->grid()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, TDocumentosModel::ID).data().toString();
    ids.sort();
    QCOMPARE(ids, QStringList({ "201", "201", "203" }));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 120000);
}

// Ana signs off; the service's address then answers a sign-in with a page that is no sign-in (a
// captive portal). Bruno's attempt and his Cancela leave nobody signed in, and nothing sent
// afterwards carries Ana's token.
void TestPrincipal::noSignInAfterLogOff()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    const QString anaToken = gv().TokenAuth();
    QVERIFY(!anaToken.isEmpty());
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogOff")), Qt::LeftButton);
    idle();

    RawHttpPeer portal;
    for (int i = 0; i < 4; ++i)
        portal.enqueue(RawHttpPeer::reply(
            200, "<html><body>Entre na rede</body></html>", { "Content-Type: text/html" }));
    gv().setBaseURL(portal.baseUrl());
    bool stayedOpen = false;
    whenModal<TfrmLogin>([&stayedOpen](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QString::fromLatin1(DocServiceProcess::kBruno));
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        QTest::mouseClick(dialog.btnCancela, Qt::LeftButton);
    });
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
    idle();
    QVERIFY(stayedOpen);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!m_window->Logado());
    QCOMPARE(m_window->grid()->view()->model()->rowCount(), 0);
    QVERIFY(!action("actImprimir")->isEnabled());
    QVERIFY(!action("actLogOff")->isEnabled());
    QVERIFY(action("actLogin")->isEnabled());

    // The timer's round and F5 send nothing.
    m_window->TimerTimer();
    QTest::keyClick(m_window->grid()->view(), Qt::Key_F5);
    idle();
    const QList<QByteArray> requests = portal.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requestLine(requests.first()), QByteArray("POST /ged/login HTTP/1.1"));
    for (const QByteArray& request : requests) {
        QVERIFY(!request.contains(anaToken.toUtf8()));
        for (const QByteArray& line : headerLines(request))
            QVERIFY2(!line.toLower().startsWith("authorization: bearer"), line.constData());
    }
    QVERIFY(gv().TokenAuth().isEmpty());
}

// A Login typed ahead of the first activation's sign-in opens no second dialog over it, and the
// Login action does not either while a sign-in dialog is open.
void TestPrincipal::oneSignInWindowAtATime()
{
    QList<QPointer<TfrmLogin>> dialogs;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [this, &dialogs] {
        auto* dialog = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialogs.contains(dialog))
            return;
        dialogs << dialog;
        if (dialogs.size() > 1) {
            QTest::mouseClick(dialog->btnCancela, Qt::LeftButton);
            return;
        }
        QTimer::singleShot(0, m_window.get(), [this] { action("actLogin")->trigger(); });
        QTimer::singleShot(300, dialog, [dialog] { QTest::mouseClick(dialog->btnCancela, Qt::LeftButton); });
    });
    watch.start();
    // A Login that lands between the window's activation and the sign-in that activation queues,
    // as Alt+L typed ahead does.
    struct TypedAhead : QObject {
        QAction* login;
        explicit TypedAhead(QAction* action)
            : login(action)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowActivate && login) {
                QTimer::singleShot(0, login, &QAction::trigger);
                login = nullptr;
            }
            return false;
        }
    } typedAhead(action("actLogin"));
    m_window->installEventFilter(&typedAhead);
    m_window->show();
    QTRY_VERIFY(m_window->findChild<QTimer*>(QStringLiteral("Timer"))->isActive());
    QTRY_VERIFY(!dialogs.isEmpty());
    QTest::qWait(200);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(!m_window->Logado());
    QVERIFY(m_window->findChild<QTimer*>(QStringLiteral("Timer"))->isActive());
}

void TestPrincipal::refreshReplacesLocalCount()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QVERIFY(focus(105));
    print();
    QCOMPARE(cell(105, TDocumentosModel::QtdeImpressao), QStringLiteral("6"));
    // Another workstation prints it twice more; the next refresh shows the service's count.
    TServiceGED::PostAdicionaImpressaoDocumento(105);
    TServiceGED::PostAdicionaImpressaoDocumento(105);
    QCOMPARE(cell(105, TDocumentosModel::QtdeImpressao), QStringLiteral("6"));
    // The round of waiting prints and the list go out as one call, one wait.
    QSignalSpy calls(m_window->Chamada(), &TServiceCall::started);
    refresh();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(cell(105, TDocumentosModel::QtdeImpressao), QStringLiteral("8"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("pnlStatus"))->text(), QString());
}

// The service fails the registration: the print waits in the journal, the list keeps its quota
// used up across refreshes, and the next refresh that reaches the service counts it once.
void TestPrincipal::unconfirmedPrintKeepsQuotaUsed()
{
    RawHttpPeer peer;
    peer.setUpstream(QUrl(m_service->baseUrl()).port());
    gv().setBaseURL(peer.baseUrl());
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QLabel* status = m_window->findChild<QLabel*>(QStringLiteral("pnlStatus"));
    const QString esperando = QStringLiteral("1 impressão aguardando registro no serviço");
    const QByteArray erro = RawHttpPeer::reply(500, "falha");

    // Tabela de preços: one print allowed, none made.
    QVERIFY(focus(107));
    QVERIFY(action("actImprimir")->isEnabled());
    peer.enqueue(RawHttpPeer::Step { {}, true }); // the download
    peer.enqueue(erro); // the registration
    print();
    QCOMPARE(m_aberturas.size(), 1);
    QCOMPARE(status->text(), esperando);

    peer.enqueue(erro); // sent again at the refresh, failing again
    refresh();
    QCOMPARE(cell(107, TDocumentosModel::QtdeImpressao), QStringLiteral("1"));
    QVERIFY(!action("actImprimir")->isEnabled());
    QCOMPARE(status->text(), esperando);
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(0));

    refresh();
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(1));
    QCOMPARE(status->text(), QString());
    QVERIFY(!action("actImprimir")->isEnabled());
    refresh();
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(1));
    QVERIFY(m_messages.isEmpty());
}

// The service refuses to count a print: the user is told once, the status says so while it
// remains, refreshes do not send it again, and the next sign-in does.
void TestPrincipal::refusedPrintToldOnce()
{
    RawHttpPeer peer;
    peer.setUpstream(QUrl(m_service->baseUrl()).port());
    gv().setBaseURL(peer.baseUrl());
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QLabel* status = m_window->findChild<QLabel*>(QStringLiteral("pnlStatus"));
    const auto registrations = [&] {
        int n = 0;
        for (const QByteArray& request : peer.requests())
            n += requestLine(request).startsWith("POST /ged/adicionaimpressaodocumento/?id=105 ");
        return n;
    };
    const std::optional<int> before = TServiceGED::GetQtdeImpressao(1, 1, 105);
    QVERIFY(before);

    QVERIFY(focus(105));
    peer.enqueue(RawHttpPeer::Step { {}, true }); // the download
    peer.enqueue(RawHttpPeer::reply(404, "{\"erro\":\"registro não encontrado\"}"));
    print();
    QCOMPARE(registrations(), 1);
    QCOMPARE(status->text(), QStringLiteral("1 impressão recusada pelo serviço"));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(
        m_messages.first().contains(QStringLiteral("avise o administrador")), qPrintable(m_messages.first()));

    refresh();
    refresh();
    QCOMPARE(registrations(), 1);
    QCOMPARE(status->text(), QStringLiteral("1 impressão recusada pelo serviço"));
    QCOMPARE(m_messages.size(), 1);

    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogOff")), Qt::LeftButton);
    idle();
    whenModal<TfrmLogin>([](TfrmLogin& dialog) {
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
    settle();
    QVERIFY(m_window->Logado());
    QCOMPARE(registrations(), 2);
    QCOMPARE(status->text(), QString());
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 105), std::optional<int>(*before + 1));
    QCOMPARE(m_messages.size(), 1);
}

void TestPrincipal::unreadableJournalSetAside()
{
    const QString path = m_folder->filePath(QStringLiteral("VexloGED.journal"));
    writeTestFile(path, "{\"formato\":\"VexloGED.journal\",\"versao\":1,\"impressoes\":[{\"id");
    m_window = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma());
    m_window->setAbrirDocumento([](TPrintSession& sessao, QWidget*) { imprimirSemJanela(sessao, 0); });
    startCancelled();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("não pôde ser lido")));
    QVERIFY(!QFile::exists(path));
    const QStringList aside
        = QDir(m_folder->path()).entryList({ QStringLiteral("VexloGED.journal.ilegivel-*") });
    QCOMPARE(aside.size(), 1);
    QVERIFY(m_messages.first().contains(aside.first()));
    // Told once: signing in later says nothing more.
    whenModal<TfrmLogin>([](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QString::fromLatin1(DocServiceProcess::kBruno));
        dialog.edtSenha->setText(kSenha);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    action("actLogin")->trigger();
    QTRY_VERIFY(m_window->Logado());
    QCOMPARE(m_messages.size(), 1);
}

void TestPrincipal::keyboardAndAccessibility()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("GED - Vexlo - impressão de documentos"));
    for (const char* name : { "btnFechar", "btnLogin", "btnLogOff", "btnImprimir" }) {
        auto* button = m_window->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button && (button->focusPolicy() & Qt::TabFocus), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
            QString::fromLatin1(name + 3));
        QVERIFY2(!button->icon().isNull(), name);
        // The pictures are drawn when first asked for: something must come out, in both states.
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled }) {
            const QImage picture = button->icon().pixmap(QSize(16, 16), mode).toImage();
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = qAlpha(picture.pixel(x, y)) > 0;
            QVERIFY2(drawn, name);
        }
    }
    QTableView* view = m_window->grid()->view();
    QVERIFY(view->focusPolicy() & Qt::TabFocus);
    QCOMPARE(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name),
        QStringLiteral("Documento pendentes para impressão"));

    // From the keyboard alone: focus the grid, move to a row, print it with the button's key.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(focus(107));
    auto* imprimir = m_window->findChild<QPushButton*>(QStringLiteral("btnImprimir"));
    imprimir->setFocus();
    QTest::keyClick(imprimir, Qt::Key_Space);
    QTRY_COMPARE(m_aberturas.size(), 1);
    QTRY_VERIFY(!m_window->Processando());
}

// Without a mouse, through the real windows: the sign-in typed, the list in focus, a row opened
// and printed on the default printer through the real print dialog, the window closed again; no
// key on the way quits the program.
void TestPrincipal::keyboardOnly()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    m_window->setAbrirDocumento(nullptr);
    auto typed = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    // Keys go where the keyboard's focus is, as a user's do.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k, mods);
    };
    whenModal<TfrmLogin>([&](TfrmLogin& dialog) {
        // A name remembered from an earlier sign-in puts the focus on the password.
        QTRY_VERIFY(QApplication::focusWidget() == dialog.edtUsuario
            || QApplication::focusWidget() == dialog.edtSenha);
        if (QApplication::focusWidget() == dialog.edtSenha)
            key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.edtUsuario);
        key(Qt::Key_A, Qt::ControlModifier);
        typed(QString::fromLatin1(DocServiceProcess::kAna));
        key(Qt::Key_Tab);
        typed(kSenha);
        key(Qt::Key_Return);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(m_window->Logado());
    QTableView* view = m_window->grid()->view();
    // The window's focus (the offscreen platform does not give the window back its activation
    // when a dialog closes; a desktop's window manager does).
    QTRY_COMPARE(m_window->focusWidget(), view);
    settle();
    QCOMPARE(view->currentIndex().row(), 0);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), view);
    idle();

    // A stray Space leaves the program running.
    key(Qt::Key_Space);
    idle();
    QVERIFY(m_window->isVisible());

    // F5 refreshes now.
    QSignalSpy resets(m_window->grid()->model(), &QAbstractItemModel::modelReset);
    key(Qt::Key_F5);
    QTRY_COMPARE(resets.size(), 1);
    QCOMPARE(QApplication::focusWidget(), view);

    // Down to Tabela de preços (one print allowed), Enter opens it, Enter prints it through the
    // print dialog, Escape closes the window.
    auto id = [view] { return view->currentIndex().siblingAtColumn(0).data().toString(); };
    for (int i = 0; i < view->model()->rowCount() && id() != u"107"; ++i)
        key(Qt::Key_Down);
    QCOMPARE(id(), QStringLiteral("107"));
    idle();

    // Tab walks the window in reading order (Login is disabled while signed in) and back.
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order,
        QStringList({ "FilterRowPrompt", "btnImprimir", "btnFechar", "btnLogOff", "chkIniciarComSessao",
            "tbvDocumentos" }));
    QCOMPARE(id(), QStringLiteral("107"));
    int dialogs = 0;
    bool closed = false;
    whenModal<TfrmGED_Documento>([&](TfrmGED_Documento& window) {
        whenModal<QPrintDialog>([&](QPrintDialog& dialog) {
            ++dialogs;
            // Enter on its Print button (the dialog's own fields may take Enter for themselves).
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            QTest::keyClick(buttons->button(QDialogButtonBox::Ok), Qt::Key_Return);
        });
        // A failed step leaves no modal window behind.
        const auto done = qScopeGuard([&window] { window.reject(); });
        QTRY_VERIFY(window.findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
        // The offscreen platform may hand the activation back to the main window once more
        // after the window shows; a desktop's window manager keeps it on the modal window.
        QTRY_VERIFY([&window] {
            if (QApplication::activeWindow() != &window)
                window.activateWindow();
            return QApplication::activeWindow() == &window
                && window.isAncestorOf(QApplication::focusWidget());
        }());
        key(Qt::Key_Return);
        QTRY_COMPARE(window.Sessao().Impressoes(), 1);
        QTRY_VERIFY(!window.Imprimindo());
        // To the window itself: the offscreen platform does not hand the activation back from
        // the closed print dialog.
        QTest::keyClick(&window, Qt::Key_Escape);
        closed = !window.isVisible();
        Q_UNUSED(done);
    });
    key(Qt::Key_Return);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!m_window->Processando());
    settle();
    QCOMPARE(dialogs, 1);
    QCOMPARE(TServiceGED::GetQtdeImpressao(1, 1, 107), std::optional<int>(1));
    QTRY_COMPARE(m_window->focusWidget(), view);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_messages.isEmpty());

    // Its quota used, Enter on the row opens nothing; Space still quits nothing.
    idle();
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    idle();
    QVERIFY(m_window->isVisible());
    QCOMPARE(dialogs, 1);

    // Alt+O is LogOff's; the list keeps the focus.
    key(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!m_window->Logado());
    idle();
    QCOMPARE(QApplication::focusWidget(), view);
}

// The window as it first opens (on a 1440 x 900 screen in its own run): the designed size at the
// screen's density, centred, and every column's caption whole.
void TestPrincipal::captionsAtDefaultSize()
{
    startCancelled();
    const QScreen* screen = m_window->screen();
    const double scale = screen->logicalDotsPerInch() / 120.0;
    QCOMPARE(m_window->size(), QSize(qRound(1223 * scale), qRound(659 * scale)));
    if (screen->availableGeometry().size().expandedTo(m_window->frameGeometry().size())
        == screen->availableGeometry().size())
        QVERIFY2(
            qAbs((m_window->geometry().center() - screen->availableGeometry().center()).manhattanLength())
                <= 4,
            qPrintable(QStringLiteral("%1,%2 %3,%4")
                           .arg(m_window->geometry().x())
                           .arg(m_window->geometry().y())
                           .arg(screen->availableGeometry().width())
                           .arg(screen->availableGeometry().height())));
    QHeaderView* header = m_window->grid()->view()->horizontalHeader();
    for (int c = 0; c < TDocumentosModel::ColumnCount; ++c) {
        const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
        // The text and the sections' padding.
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(caption) + 8,
            qPrintable(caption));
    }
}

// The size of the window and the widths the user gave columns come back at the account's next
// sign-in, in the user's configuration folder, under no name of the account; another account
// starts from the grid's own widths.
void TestPrincipal::layoutRememberedPerAccount()
{
    startSignedIn(QString::fromLatin1(DocServiceProcess::kAna));
    QHeaderView* header = m_window->grid()->view()->horizontalHeader();
    // Within the smallest screen the tests run on: a remembered size is kept within the screen.
    m_window->resize(760, 500);
    const QSize resized = m_window->size();
    idle();
    const int designed = header->sectionSize(TDocumentosModel::Categoria);
    header->resizeSection(TDocumentosModel::Categoria, designed + 40);
    idle();
    auto logOff = [this] {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogOff")), Qt::LeftButton);
        idle();
        QVERIFY(!m_window->Logado());
    };
    auto logIn = [this](const char* email) {
        whenModal<TfrmLogin>([email](TfrmLogin& dialog) {
            dialog.edtUsuario->setText(QString::fromLatin1(email));
            dialog.edtSenha->setText(kSenha);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")), Qt::LeftButton);
        // The list comes after the sign-in, without blocking the window.
        settle();
        QVERIFY(m_window->Logado());
    };
    logOff();
    const QString file = TAccountLayout::settingsFile();
    QVERIFY2(file.startsWith(m_config.path() + u'/'), qPrintable(file));
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(!stored.readAll().contains("ana@"));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("VexloGED.cfg")))
        || !QFile(m_folder->filePath(QStringLiteral("VexloGED.cfg"))).readAll().contains("columnWidths"));

    logIn(DocServiceProcess::kBruno);
    QCOMPARE(header->sectionSize(TDocumentosModel::Categoria), designed);
    logOff();
    m_window->resize(resized - QSize(100, 60));
    logIn(DocServiceProcess::kAna);
    QCOMPARE(m_window->size(), resized);
    QCOMPARE(header->sectionSize(TDocumentosModel::Categoria), designed + 40);
}

QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
