/*
 * Drives the login dialog from opening to close and checks what the user sees, what goes over the
 * wire and what the global state and settings file hold afterwards. Most tests arm a handler with
 * whenModal and then call LoginAcesso, whose dialog the handler fills in and clicks; signIn
 * packages that sequence. Requests go either to one service process shared by the whole run or to
 * a RawHttpPeer that plays back queued replies. The global state outlives a test, so init resets
 * part of it and gives every test and data row a fresh program folder.
 */
#include "Dialogs.h"
#include "DocService.h"
#include "GV.h"
#include "LoginAcesso.h"
#include "ModalDriver.h"
#include "ProgramFolder.h"
#include "RawHttpPeer.h"
#include "ServiceGED.h"
#include "TestFolder.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The sign-in dialog against the substitute service, and against a scripted peer for answers
// the service does not give.
class TestLoginAcesso : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void prefill_data();
    void prefill();
    void emptyEditsStillSend();
    void threeFailuresThenSuccess();
    void answerReading_data();
    void answerReading();
    void tokenWithSlashSentBackUnchanged();
    void answersThatSignNobodyIn_data();
    void answersThatSignNobodyIn();
    void answerAfterCancelDropped();
    void accessibleAndKeyboard();

private:
    // Runs LoginAcesso, typing into the dialog and pressing OK once per attempt, then Cancela
    // if it is still open.
    bool signIn(const QList<QPair<QString, QString>>& attempts);
    void pointAt(const QString& baseUrl);

    // Started once in initTestCase and shared by the tests; init points the global state back at
    // it after a test has used a peer.
    DocServiceProcess m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Collects the text of the message boxes in order. The answerer installed in initTestCase
    // appends here and init empties it, so a test compares only its own messages.
    QStringList m_messages;
    // What the two edits held when the dialog opened, copied by signIn before it types anything.
    QString m_shownUser;
    QString m_shownPassword;
};

namespace {

const QString kSenha = QString::fromLatin1(DocServiceProcess::kDemoPassword);
const QString kAna = QString::fromLatin1(DocServiceProcess::kAna);
// Compared as whole strings, so a change of wording in the program fails these tests. The three
// texts separate a refused attempt, an answer that is no login and an answer nested too deeply to
// read.
const QString kFalha = QStringLiteral("Usuario ou senha incorreta ...");
const QString kNaoELogin = QStringLiteral("O endereço do serviço respondeu com algo que não é um login (uma "
                                          "página de acesso à rede ou um proxy). Ninguém entrou.");
const QString kIlegivel
    = QStringLiteral("A resposta do serviço ao login não pôde ser lida: tem mais de 512 níveis aninhados.");

// Status 200 with a JSON content type whatever the body holds. Even the HTML row goes out labelled
// as JSON, so its rejection has to come from the body and not from the header.
QByteArray loginReply(const QByteArray& json)
{
    return RawHttpPeer::reply(200, json, { "Content-Type: application/json" });
}

} // namespace

void TestLoginAcesso::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without the service.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    TDialogs::setMessageAnswerer(
        [this](QWidget*, const TDialogs::Message& message) { m_messages << message.text; });
}

void TestLoginAcesso::init()
{
    // The new folder is created before the old one is deleted by the assignment. It starts without
    // a settings file, which the "no settings file" row and the check for an absent VexloGED.cfg
    // both need.
    m_folder = std::make_unique<QTemporaryDir>();
    useTestProgramFolder(m_folder->path());
    pointAt(m_service.baseUrl());
    // These values survive from one test to the next. User() is not reset here, so a test that
    // checks it for being unchanged must set it first, as answerAfterCancelDropped does.
    gv().setTokenAuth(QString());
    gv().setUser_Name_UltimoAcesso(QString());
    gv().setUser_Senha_UltimoAcesso(QString());
    m_messages.clear();
}

void TestLoginAcesso::cleanup()
{
    // A dialog left open would receive the next test's input, so it is reported against the test
    // that left it.
    QVERIFY(!QApplication::activeModalWidget());
}

// The company token is the service's own even when the address is that of a scripted peer.
void TestLoginAcesso::pointAt(const QString& baseUrl)
{
    gv().setBaseURL(baseUrl);
    gv().setTokenCompany(m_service.companyToken());
}

bool TestLoginAcesso::signIn(const QList<QPair<QString, QString>>& attempts)
{
    // Armed before LoginAcesso is called, because that call does not return until the dialog has
    // closed. With an empty attempts list the handler only records the prefilled edits and presses
    // Cancela.
    whenModal<TfrmLogin>([this, attempts](TfrmLogin& dialog) {
        m_shownUser = dialog.edtUsuario->text();
        m_shownPassword = dialog.edtSenha->text();
        for (const auto& [user, password] : attempts) {
            // A successful attempt closes the dialog, and the attempts left in the list are then
            // skipped.
            if (!dialog.isVisible())
                break;
            dialog.edtUsuario->setText(user);
            dialog.edtSenha->setText(password);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        }
        if (dialog.isVisible())
            QTest::mouseClick(dialog.btnCancela, Qt::LeftButton);
    });
    return LoginAcesso();
}

void TestLoginAcesso::prefill_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::newRow("no settings file") << false;
    QTest::newRow("remembered name") << true;
}

void TestLoginAcesso::prefill()
{
    QFETCH(bool, remembered);
    if (remembered) {
        // Written to the file and then overwritten in memory with "outro". The dialog must show
        // the address from the file, which shows that it loads the file on opening. The password
        // edit stays empty although a password was set before saving.
        gv().setUser_Name_UltimoAcesso(QStringLiteral("ana@vexlo.example"));
        gv().setUser_Senha_UltimoAcesso(QStringLiteral("lembrada"));
        gv().SaveUltimoAcesso();
    }
    // What the global state holds is replaced by the file each time the dialog opens.
    if (remembered)
        gv().setUser_Name_UltimoAcesso(QStringLiteral("outro"));
    QVERIFY(!signIn({}));
    QCOMPARE(m_shownUser, remembered ? kAna : QString());
    QCOMPARE(m_shownPassword, QString());
    QVERIFY(m_messages.isEmpty());
}

void TestLoginAcesso::emptyEditsStillSend()
{
    // Empty edits are not stopped in the dialog: one request must reach the peer, and the refusal
    // comes from its 401.
    RawHttpPeer peer;
    peer.enqueue(RawHttpPeer::reply(401, "{}"));
    pointAt(peer.baseUrl());
    QVERIFY(!signIn({ { QString(), QString() } }));
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(requestLine(peer.requests().first()), QByteArray("POST /ged/login HTTP/1.1"));
    // User and password are joined by a colon, so two empty edits give ":" and the header value
    // "Basic Og==".
    QVERIFY(
        headerLines(peer.requests().first()).contains("Authorization: Basic " + QByteArray(":").toBase64()));
    // Lowercased first because header names are case-insensitive; a bearer line in any spelling
    // fails the test.
    for (const QByteArray& line : headerLines(peer.requests().first()))
        QVERIFY2(!line.toLower().startsWith("authorization: bearer"), line.constData());
    QCOMPARE(m_messages, QStringList { kFalha });
}

void TestLoginAcesso::threeFailuresThenSuccess()
{
    // Wrong password, empty password and unknown user all give the same message, and the dialog
    // still accepts a fourth attempt after three failures.
    QVERIFY(signIn({ { kAna, QStringLiteral("errada") }, { kAna, QString() },
        { QStringLiteral("ninguem@vexlo.example"), kSenha }, { kAna, kSenha } }));
    QCOMPARE(m_messages, QStringList({ kFalha, kFalha, kFalha }));
    QVERIFY(!gv().TokenAuth().isEmpty());
    QCOMPARE(gv().User().id(), 1);
    QCOMPARE(gv().User().email(), kAna);
    QCOMPARE(gv().User().ID_Empresa(), 1);

    // Remembered in the settings file: the next dialog shows the name, never the password.
    gv().setUser_Name_UltimoAcesso(QString());
    // The name in memory was just blanked, so the value compared next can only come from the file.
    gv().LoadUltimoAcesso();
    QCOMPARE(gv().User_Name_UltimoAcesso(), kAna);
    // The password is not: every account of the workstation can decipher the file.
    QCOMPARE(gv().User_Senha_UltimoAcesso(), QString());
    QFile settings(QDir(programFolder()).filePath(QStringLiteral("VexloGED.cfg")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // The line breaks on both sides pin the complete line: the key is written, with nothing after
    // it. The file is opened without text mode so that "\r\n" is not translated.
    QVERIFY(settings.readAll().contains("\r\nPass=\r\n"));
    QVERIFY(!signIn({}));
    QCOMPARE(m_shownUser, kAna);
    QCOMPARE(m_shownPassword, QString());
}

void TestLoginAcesso::answerReading_data()
{
    // The adm and id columns are raw JSON fragments pasted into the answer, so quotes inside them
    // decide whether the value is a string or a bare literal.
    QTest::addColumn<QByteArray>("adm");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("isAdm");
    QTest::addColumn<int>("userId");

    QTest::newRow("adm true") << QByteArray("true") << QByteArray("5") << true << 5;
    QTest::newRow("adm \"true\"") << QByteArray(R"("true")") << QByteArray("5") << true << 5;
    // Only the lowercase string counts as true; "True" reads as false, and the sign-in still
    // succeeds.
    QTest::newRow("adm \"True\"") << QByteArray(R"("True")") << QByteArray("5") << false << 5;
    QTest::newRow("id \"12\"") << QByteArray("false") << QByteArray(R"("12")") << false << 12;
    // An id that is not a number becomes 0 and does not make the sign-in fail.
    QTest::newRow("id \"x\"") << QByteArray("false") << QByteArray(R"("x")") << false << 0;
}

void TestLoginAcesso::answerReading()
{
    QFETCH(QByteArray, adm);
    QFETCH(QByteArray, id);
    RawHttpPeer peer;
    // The raw literals send the backslashes as they stand, so the reader has to undo the JSON
    // escapes: "C:\\Users\\ana" becomes C:\Users\ana and "img\/a.png" becomes img/a.png.
    peer.enqueue(loginReply(R"({"token":"t1","user":{"id":)" + id
        + R"(,"name":"C:\\Users\\ana","email":"e@x",)" + R"("avatar_url":"img\/a.png","adm":)" + adm + "}}"));
    pointAt(peer.baseUrl());
    gv().User().setAdm(!QTest::currentDataTag());
    QVERIFY(signIn({ { QStringLiteral("e@x"), QStringLiteral("p") } }));
    QVERIFY(m_messages.isEmpty());
    QTEST(gv().User().adm(), "isAdm");
    QTEST(gv().User().id(), "userId");
    QCOMPARE(gv().User().name(), QStringLiteral(R"(C:\Users\ana)"));
    QCOMPARE(gv().User().avatar_url(), QStringLiteral("img/a.png"));
}

void TestLoginAcesso::tokenWithSlashSentBackUnchanged()
{
    RawHttpPeer peer;
    // One slash is escaped and one is plain; both must come out as "/". The plus sign and the
    // trailing "==" must survive as well.
    peer.enqueue(loginReply(R"({"token":"ab\/cd+ef/g==","user":{"id":1,"name":"n","email":"e",)"
                            R"("avatar_url":"","adm":false}})"));
    // Queued for the document request below, the second one the peer receives.
    peer.enqueue(RawHttpPeer::reply(200, "[]", { "Content-Type: application/json" }));
    pointAt(peer.baseUrl());
    QVERIFY(signIn({ { QStringLiteral("e"), QStringLiteral("p") } }));
    QCOMPARE(gv().TokenAuth(), QStringLiteral("ab/cd+ef/g=="));
    // The result is not examined; the call is made for the bearer header it sends.
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QCOMPARE(peer.requests().size(), 2);
    QVERIFY(headerLines(peer.requests().at(1)).contains("authorization: Bearer ab/cd+ef/g=="));
}

void TestLoginAcesso::answersThatSignNobodyIn_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("logado");
    QTest::addColumn<QStringList>("messages");
    // What a captive portal or a proxy answers in the service's place: nobody signs in, the
    // user is told, and Cancela afterwards reports nobody signed in.
    QTest::newRow("HTML page") << QByteArray("<html><body>Bem-vindo à rede do hotel</body></html>") << false
                               << QStringList { kNaoELogin };
    QTest::newRow("array") << QByteArray("[]") << false << QStringList { kNaoELogin };
    QTest::newRow("empty object") << QByteArray("{}") << false << QStringList { kNaoELogin };
    QTest::newRow("empty user") << QByteArray(R"({"user":{}})") << false << QStringList { kNaoELogin };
    // The user is complete here and only the token is missing, which counts as no login. The next
    // row has the token but lacks the email, and gets the refused-attempt message instead.
    QTest::newRow("no token") << QByteArray(
        R"({"user":{"id":1,"name":"n","email":"e","avatar_url":"","adm":false}})")
                              << false << QStringList { kNaoELogin };
    // A token without the whole user fails like a refused attempt.
    QTest::newRow("no user.email") << QByteArray(
        R"({"token":"t","user":{"id":1,"name":"n","avatar_url":"","adm":false}})")
                                   << false << QStringList { kFalha };
    // Nested beyond any answer of the service: not read, and said so.
    QTest::newRow("200 KB of [") << QByteArray(200 * 1024, '[') << false << QStringList { kIlegivel };
    // The 102400 opening brackets are matched by as many closing ones, so this body is well-formed
    // JSON and only its depth, far above 512, keeps it from being read.
    QTest::newRow("deep user.id") << "{\"token\":\"t\",\"user\":{\"id\":" + QByteArray(100 * 1024, '[')
            + QByteArray(100 * 1024, ']') + R"(,"name":"n","email":"e","avatar_url":"","adm":false}})"
                                  << false << QStringList { kIlegivel };
}

// A status-200 answer that names no token and user stores nothing and leaves the dialog open;
// Cancela then answers that nobody signed in.
void TestLoginAcesso::answersThatSignNobodyIn()
{
    QFETCH(QByteArray, body);
    RawHttpPeer peer;
    peer.enqueue(loginReply(body));
    pointAt(peer.baseUrl());
    // A recognisable old token, so the check at the end can tell "left alone" from "cleared" or
    // "replaced".
    gv().setTokenAuth(QStringLiteral("anterior"));
    bool stayedOpen = false;
    whenModal<TfrmLogin>([&stayedOpen](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QStringLiteral("e"));
        dialog.edtSenha->setText(QStringLiteral("p"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // Must be sampled before Cancela is clicked, since that click closes the dialog in any
        // case.
        stayedOpen = dialog.isVisible();
        QTest::mouseClick(dialog.btnCancela, Qt::LeftButton);
    });
    QTEST(LoginAcesso(), "logado");
    QVERIFY(stayedOpen);
    QCOMPARE(peer.requests().size(), 1);
    QTEST(m_messages, "messages");
    QCOMPARE(gv().TokenAuth(), QStringLiteral("anterior"));
    // The folder started empty, so a settings file here would mean the failed attempt had been
    // remembered.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("VexloGED.cfg"))));
}

// A sign-in answer still on its way when Cancela is pressed is dropped: the global state keeps
// what it held, and the dialog answers that nobody signed in.
void TestLoginAcesso::answerAfterCancelDropped()
{
    RawHttpPeer peer;
    RawHttpPeer::Step slow;
    slow.reply = loginReply(R"({"token":"tarde","user":{"id":9,"name":"Bruno","email":"b@x",)"
                            R"("avatar_url":"","adm":true}})");
    slow.writePauseMs = 100; // over a second for the whole answer
    peer.enqueue(slow);
    pointAt(peer.baseUrl());
    gv().setTokenAuth(QStringLiteral("anterior"));
    // Id 3 and adm false both differ from the answer's 9 and true, so a late answer that got
    // through would show in either field.
    gv().User().setId(3);
    gv().User().setAdm(false);
    whenModal<TfrmLogin>([&peer](TfrmLogin& dialog) {
        dialog.edtUsuario->setText(QStringLiteral("b@x"));
        dialog.edtSenha->setText(QStringLiteral("p"));
        // Cancela once the answer has begun to arrive; OK waits with the attempt meanwhile.
        auto* cancel = new QTimer(&dialog);
        cancel->setInterval(10);
        // Polls every 10 ms until the peer has the request, then clicks Cancela 300 ms later, well
        // inside the more than one second the answer takes. Stopping the timer first keeps it to
        // one click.
        QObject::connect(cancel, &QTimer::timeout, &dialog, [&peer, &dialog, cancel] {
            if (peer.requests().isEmpty())
                return;
            cancel->stop();
            QTimer::singleShot(
                300, &dialog, [&dialog] { QTest::mouseClick(dialog.btnCancela, Qt::LeftButton); });
        });
        cancel->start();
        // Clicked last: the click does not return while the attempt is running, so the timer must
        // already be started.
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    QVERIFY(!LoginAcesso());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(gv().TokenAuth(), QStringLiteral("anterior"));
    QCOMPARE(gv().User().id(), 3);
    QVERIFY(!gv().User().adm());
}

void TestLoginAcesso::accessibleAndKeyboard()
{
    // Shown directly and not through LoginAcesso, so no request is sent and no modal handler is
    // needed.
    TfrmLogin dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The trailing space is part of the expected title.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Acesso "));
    QCOMPARE(dialog.edtSenha->echoMode(), QLineEdit::Password);
    // Reads the name that assistive technology such as a screen reader gets for the control.
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    QCOMPARE(name(dialog.edtUsuario), QStringLiteral("Usuario"));
    QCOMPARE(name(dialog.edtSenha), QStringLiteral("Senha"));
    QCOMPARE(name(dialog.btnOK), QStringLiteral("OK"));
    QCOMPARE(name(dialog.btnCancela), QStringLiteral("Cancela"));

    // Tab walks user, password, OK, Cancela; Escape leaves.
    dialog.edtUsuario->setFocus();
    QWidget* expected[] = { dialog.edtSenha, dialog.btnOK, dialog.btnCancela };
    for (QWidget* next : expected) {
        // Each Tab goes to the widget that has the focus at that moment, so a wrong step fails at
        // the control where the order breaks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.Logado());
}

// Supplies main with an application object. The class is declared in a .cpp file, so the moc
// output for its Q_OBJECT has to be included after it.
QTEST_MAIN(TestLoginAcesso)
#include "tst_loginacesso.moc"
