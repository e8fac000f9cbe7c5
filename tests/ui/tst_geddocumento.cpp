// The document print window run modally on the offscreen platform, with the print dialog and
// the message boxes answered through the dialog seam and the real CUPS printers behind it.
#include "AppConfig.h"
#include "CurrentPrinter.h"
#include "Dialogs.h"
#include "DocService.h"
#include "ErrorOf.h"
#include "FDMemTable.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "PdfControl.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PrintFollowUp.h"
#include "PrintHistory.h"
#include "PrintJournal.h"
#include "PrintSession.h"
#include "ProgramFolder.h"
#include "RawHttpPeer.h"
#include "ServiceGED.h"
#include "SessionDriver.h"
#include "SignInToken.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cups/cups.h>
#include <functional>
#include <optional>

namespace {

const QString Printer1 = QStringLiteral("VexloPDF"); // the system default
// A queue other than the default, so a test can tell a printer that was chosen or remembered from
// the one the system would give anyway.
const QString Printer2 = QStringLiteral("VexloPDF-2");

// What the user does in the print dialog.
struct Choice {
    // A default-made Choice accepts the dialog as it opened: its printer, all pages, first page
    // first, collated, with the dialog's own number of copies.
    bool accept = true;
    QString printer; // empty: leave the dialog's printer
    QString file; // print to this file instead
    // Zero means all pages. Otherwise both ends count, from 1, so 2 and 3 print the second and
    // third page.
    int from = 0; // a page range when set
    int to = 0;
    bool reverse = false;
    // The quota test shows the dialog opening on two copies, so a print that must come out once
    // has to set 1 here.
    int copies = 0; // leave the dialog's when 0
    bool collate = true;
};

Choice toPrinter(const QString& printer)
{
    Choice choice;
    choice.printer = printer;
    return choice;
}

// Printing to a file leaves the queues alone and gives the test something to look at afterwards:
// its existence, its size or its pages.
Choice toFile(const QString& file)
{
    Choice choice;
    choice.file = file;
    return choice;
}

}

// QTest needs this to carry a Choice through addColumn and QFETCH in drawnChoices. The macro
// specializes a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Choice)

class TestGEDDocumento : public QObject {
    Q_OBJECT

private slots:
    // QTest calls initTestCase once, and init and cleanup around each test function and again
    // around each row of its data table, so rows don't share the folder, the queued choices or the
    // recorded messages.
    void initTestCase();
    void init();
    void cleanup();
    void quota_data();
    void quota();
    void cover_data();
    void cover();
    void nameDifferingInCaseAccepted();
    void rememberedPrinterMissing_data();
    void rememberedPrinterMissing();
    void choiceAllowedSavesBeforePrinting();
    void choiceRefusedByAPinnedFile();
    void printToFileRefusedWhenPinned();
    void emptyStream_data();
    void emptyStream();
    void refusedDocumentNeverShows();
    void printerErrorsAtOpening();
    void drawnChoices_data();
    void drawnChoices();
    void pagesNotInDocument();
    void stampThatCannotBeApplied();
    void closedDuringPrint_data();
    void closedDuringPrint();
    void summary_data();
    void summary();
    void printLines_data();
    void printLines();

private:
    using Step = std::function<void(QDialog&)>;
    // Runs AbrirPDFDocumento on the document, through the session given or else through one
    // under these rules that writes nothing down; the steps act on the shown window one after
    // the other, with the window's event loop going idle in between (when actions update), and
    // then it is closed. Returns whether it printed.
    bool run(int impressa, int permitida, bool visualizar, bool seleciona, QIODevice* stream,
        const QList<Step>& steps, TPrintSession* sessao = nullptr);
    // Triggers the window's print action by its object name. The print may still be under way on
    // return; run holds back the next step until it has ended.
    void print(QDialog& window);
    // The substitute service, started for the first test that needs it, signed in as user 1;
    // the control record's row as the service lists it.
    TDocumentoPendente documentoDoServico(int idDocCtrlUsr);
    // The prints' list of the print window shown.
    static QTreeWidget* printList();
    // The item's column texts from left to right, for comparing a whole line at once.
    static QStringList texts(const QTreeWidgetItem& item);

    // Optional so that init can make a new folder for each test and cleanup can delete it at a
    // known moment, not when the test object goes.
    std::optional<QTemporaryDir> m_dir;
    // Answers for the coming print dialogs, taken from the front, one for each dialog. When the
    // list is empty the dialog is accepted as it stands.
    QList<Choice> m_choices;
    // How many print dialogs were opened. Tests compare it with the prints expected, or with 0 to
    // show that a refusal came before the dialog.
    int m_dialogs = 0;
    QPair<int, int> m_dialogRange;
    // The copies the last dialog opened with, read before the queued choice changes them; 0 when
    // no dialog came up.
    int m_dialogCopies = 0;
    // Texts of the message boxes in the order shown, except those with the critical icon, which go
    // to m_errors. Tests check the two apart, since a refusal explained to the user and a failure
    // are different outcomes.
    QStringList m_messages;
    QStringList m_errors;
    // Set by run's timer once it sees a visible modal window, so false after run means that the
    // document was turned down before anything was shown.
    bool m_shown = false;
    // Started by the first call of documentoDoServico and kept for later ones; init leaves it and
    // its token alone, so a second data row doesn't pay for another start and sign-in.
    std::unique_ptr<DocServiceProcess> m_service;
    QString m_token;
};

// A failure here makes QTest skip all the tests, which is wanted for the missing queue: the tests
// that print to it could not say anything.
void TestGEDDocumento::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    AppConfig config;
    config.passphrase = QStringLiteral("Chave#2026!");
    setAppConfig(config);
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(Printer2), "run scripts/start-printer.sh first");
}

// Gives each test the same start: an empty program folder, no queued answers, nothing recorded and
// no printer remembered or current. The last two are state of the whole process, so without the
// reset one test's printer would leak into the next.
void TestGEDDocumento::init()
{
    m_dir.emplace();
    // The settings file VexloGED.cfg is written to and read from this folder, which keeps the
    // tests off real settings and lets them look for the file.
    setProgramFolder(m_dir->path());
    m_choices.clear();
    m_dialogs = 0;
    m_dialogCopies = 0;
    m_messages.clear();
    m_errors.clear();
    m_shown = false;
    gv().setImpressoraPadrao(QString());
    DefinirImpressoraPadrao(QString());
    // Stands in for the message boxes. A real box would wait for a click that no one makes, and
    // the test would hang in it.
    TDialogs::setMessageAnswerer([this](QWidget*, const TDialogs::Message& message) {
        (message.icon == QMessageBox::Critical ? m_errors : m_messages).append(message.text);
    });
    // Plays the user in the print dialog: records what the dialog offered, applies the next queued
    // choice to its printer and returns the code the dialog would have ended with.
    TDialogs::setPrintDialogAnswerer([this](QPrintDialog& dialog) {
        ++m_dialogs;
        m_dialogRange = { dialog.minPage(), dialog.maxPage() };
        // Read before the choice is applied below, or it would report the test's own number.
        m_dialogCopies = dialog.printer()->copyCount();
        const Choice choice = m_choices.isEmpty() ? Choice() : m_choices.takeFirst();
        if (!choice.accept)
            return int(QDialog::Rejected);
        QPrinter& printer = *dialog.printer();
        // An empty name leaves the dialog's printer, which is how tests show what happens when the
        // user just confirms.
        if (!choice.printer.isEmpty())
            printer.setPrinterName(choice.printer);
        if (!choice.file.isEmpty()) {
            printer.setOutputFileName(choice.file);
            // Keeps the drawn pages small; the resolution is the device's business.
            printer.setResolution(72);
        }
        // Range, order and collation are set for each dialog, also when they are the defaults, so
        // nothing carries over from an earlier print on the same QPrinter.
        printer.setPrintRange(choice.from ? QPrinter::PageRange : QPrinter::AllPages);
        if (choice.from)
            printer.setFromTo(choice.from, choice.to);
        printer.setPageOrder(choice.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        if (choice.copies)
            printer.setCopyCount(choice.copies);
        printer.setCollateCopies(choice.collate);
        return int(QDialog::Accepted);
    });
}

// QTest runs this after a failed test too. The answerers go first because they hold this object,
// then the folder is deleted with what the test left in it.
void TestGEDDocumento::cleanup()
{
    TDialogs::setMessageAnswerer({});
    TDialogs::setPrintDialogAnswerer({});
    m_dir.reset();
}

// The window runs its own event loop inside AbrirPDFDocumento, so the steps can't simply follow
// the call. A timer started beforehand fires within that loop, finds the modal window and runs one
// step at each tick. If opening throws, the timer is destroyed with this frame and its captured
// references are never used again.
bool TestGEDDocumento::run(int impressa, int permitida, bool visualizar, bool seleciona, QIODevice* stream,
    const QList<Step>& steps, TPrintSession* sessao)
{
    QTimer poll;
    poll.setInterval(20);
    qsizetype next = 0;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Null until the window has opened, and possibly another dialog later; ticks that find no
        // visible modal dialog do nothing and wait for the next one.
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        m_shown = true;
        // A print under way ends before the next step.
        if (auto* documento = qobject_cast<TfrmGED_Documento*>(window); documento && documento->Imprimindo())
            return;
        // next is advanced before the step's body runs. A step may spin the event loop, as QTRY
        // macros do, and a tick arriving then must not start the same step again.
        if (next < steps.size()) {
            steps[next++](*window);
            return;
        }
        // Stopped before the close, so that no later tick tries to close the window a second time.
        poll.stop();
        window->close();
    });
    poll.start();
    // The session goes after the call, whose end waits for its worker.
    std::unique_ptr<TPrintSession> propria;
    TServiceCall chamada;
    // With a session given, the four rules passed to run have no effect: the session's own
    // document carries the rules, and the numbers in such calls are just fillers.
    if (!sessao) {
        propria = std::make_unique<TPrintSession>(
            documentoComRegras(impressa, permitida, visualizar, seleciona), chamada, nullptr, nullptr);
        propria->setCarimbo({});
        sessao = propria.get();
    }
    // The call returns the number of prints made while the window was open; this reduces it to
    // whether there was one.
    return AbrirPDFDocumento(*sessao, stream) > 0;
}

// QVERIFY in a helper returns from the helper alone: the test is marked as failed, but the calling
// step goes on.
void TestGEDDocumento::print(QDialog& window)
{
    auto* action = window.findChild<QAction*>(QStringLiteral("actImprimir"));
    QVERIFY(action);
    action->trigger();
}

void TestGEDDocumento::quota_data()
{
    QTest::addColumn<int>("impressa");
    QTest::addColumn<int>("permitida");
    QTest::addColumn<int>("tries");
    QTest::addColumn<QList<bool>>("enabledBefore"); // Imprimir before each try
    QTest::addColumn<int>("printed");
    QTest::addColumn<bool>("result");
    // A permitted count of 0 means no limit, so all three tries print and the action stays
    // enabled.
    QTest::newRow("0: unlimited") << 0 << 0 << 3 << QList<bool> { true, true, true } << 3 << true;
    QTest::newRow("2 of 2") << 2 << 2 << 1 << QList<bool> { false } << 0 << false;
    // One of three made leaves two. The first try makes it 2 of 3, the second 3 of 3, and the
    // third finds the action disabled, so two prints out of three tries.
    QTest::newRow("3 with 1 made") << 1 << 3 << 3 << QList<bool> { true, true, false } << 2 << true;
}

void TestGEDDocumento::quota()
{
    QFETCH(int, impressa);
    QFETCH(int, permitida);
    QFETCH(int, tries);
    QFETCH(QList<bool>, enabledBefore);
    QFETCH(int, printed);
    QFETCH(bool, result);
    // One file for each try, also for tries that must not print. A choice not used stays in the
    // list and is cleared by the next init.
    for (int i = 0; i < tries; ++i)
        m_choices.append(toFile(m_dir->filePath(QStringLiteral("print%1.pdf").arg(i))));
    QByteArray pdf = makeNumberedPdf(2);
    // QBuffer works on the array itself, so pdf has to outlive the stream and the run that reads
    // it.
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    QList<Step> steps;
    for (int i = 0; i < tries; ++i) {
        // i is captured by value because the steps run later, when this loop and its counter are
        // gone. The rest is captured by reference and lives until run returns.
        steps.append([&, i](QDialog& window) {
            auto* action = window.findChild<QAction*>(QStringLiteral("actImprimir"));
            QCOMPARE(action->isEnabled(), enabledBefore[i]);
            // Triggered also when it is expected to be disabled: the dialog count checked below
            // must then not have grown.
            action->trigger();
        });
    }
    const bool answer = run(impressa, permitida, true, true, &stream, steps);
    QCOMPARE(answer, result);
    QCOMPARE(m_dialogs, printed);
    QVERIFY(m_errors.isEmpty());
    for (int i = 0; i < printed; ++i)
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("print%1.pdf").arg(i))).size() > 0);
    // The dialog opens on two copies; where the quota kept it from opening, the value is still the
    // 0 set by init.
    QCOMPARE(m_dialogCopies, printed ? 2 : 0);
}

void TestGEDDocumento::cover_data()
{
    QTest::addColumn<bool>("visualizar");
    QTest::newRow("preview allowed") << true;
    QTest::newRow("preview not allowed") << false;
}

void TestGEDDocumento::cover()
{
    QFETCH(bool, visualizar);
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    m_choices.append(toFile(m_dir->filePath(QStringLiteral("covered.pdf"))));
    // The checks in this step end just the step when they fail. The window is still closed by run,
    // so a failure doesn't leave the test waiting.
    const bool answer = run(0, 0, visualizar, true, &stream, { [&](QDialog& window) {
        auto* cover = window.findChild<QLabel*>(QStringLiteral("pnlTampaVisao"));
        auto* actions = window.findChild<QWidget*>(QStringLiteral("pnlAcoes"));
        QVERIFY(cover && actions);
        QCOMPARE(window.windowTitle(), QStringLiteral("Documento"));
        QCOMPARE(cover->isVisible(), !visualizar);
        QCOMPARE(cover->text(), QStringLiteral("Para iniciar impressão click no botão imprimir"));
        // A document that may not be previewed is neither drawn nor reached from the keyboard,
        // where Ctrl+A and Ctrl+C would copy its text; a shown one renders once, at its size.
        auto* viewer = window.findChild<TPdfControl*>(QStringLiteral("FPDFCtrl"));
        QVERIFY(viewer);
        QCOMPARE(viewer->isVisible(), visualizar);
        QCOMPARE(viewer->renderCount(), visualizar ? 1 : 0);
        // Six presses take the focus round the window's controls while the viewer must never get
        // it. With the preview allowed, the second condition skips the loop.
        for (int tab = 0; tab < 6 && !visualizar; ++tab) {
            QTest::keyClick(&window, Qt::Key_Tab);
            QVERIFY(window.focusWidget() != viewer);
        }
        if (!visualizar) {
            // Everything below the button panel.
            QCOMPARE(cover->geometry(),
                QRect(0, actions->height(), window.width(), window.height() - actions->height()));
            // Grabbing makes the cover paint itself, so its drawing code is run as well as its
            // geometry checked.
            QVERIFY(!cover->grab().isNull());
        }
        print(window);
    } });
    QVERIFY(answer);
    // Printing works in both rows: a document that may not be looked at can still be printed.
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("covered.pdf"))).size() > 0);
}

void TestGEDDocumento::nameDifferingInCaseAccepted()
{
    // The remembered name is all upper case while the installed one is mixed. With the printer
    // pinned (seleciona false), an exact comparison would refuse the print with a message.
    gv().setImpressoraPadrao(Printer2.toUpper());
    DefinirImpressoraPadrao(Printer2);
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const bool answer = run(0, 1, true, false, &stream, { [&](QDialog& window) {
        QCOMPARE(ImpressoraPadrao(), Printer2);
        print(window);
    } });
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    QVERIFY(answer);
    QCOMPARE(ImpressoraPadrao(), Printer2);
}

void TestGEDDocumento::rememberedPrinterMissing_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::newRow("not installed") << QStringLiteral("Impressora Que Nao Existe");
    QTest::newRow("empty") << QString();
}

void TestGEDDocumento::rememberedPrinterMissing()
{
    QFETCH(QString, remembered);
    gv().setImpressoraPadrao(remembered);
    // The current printer is set to something other than the default, so the check in the step
    // proves that showing the window changed it.
    DefinirImpressoraPadrao(Printer2);
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const bool answer = run(0, 0, true, false, &stream, { [&](QDialog& window) {
        // The default printer is made current on show.
        QCOMPARE(ImpressoraPadrao(), Printer1);
        // No choice is queued yet, so this dialog is accepted on the default printer. The second
        // print picks Printer2, queued after this one so that it can't be used up here. Both are
        // refused.
        print(window);
        m_choices.append(toPrinter(Printer2));
        print(window);
    } });
    // With nothing remembered the message ends in the space after "impressora", as the name added
    // to it is empty.
    const QString message = QStringLiteral("Favor selecionar a impressora ") + remembered;
    QCOMPARE(m_messages, QStringList({ message, message }));
    QVERIFY(!answer);
    QCOMPARE(gv().ImpressoraPadrao(), remembered);
    // A refused choice must not be remembered in memory, checked above, nor written to the
    // settings file.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("VexloGED.cfg"))));
}

void TestGEDDocumento::choiceAllowedSavesBeforePrinting()
{
    // The print is refused (no such pages); the choice is remembered all the same.
    gv().setImpressoraPadrao(Printer1);
    Choice choice = toPrinter(Printer2);
    // Page 4 of a document with one page: the dialog's answer is valid for the printer but matches
    // nothing, so the print stops after the choice has been taken over.
    choice.from = 4;
    choice.to = 4;
    m_choices.append(choice);
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const bool answer = run(0, 0, true, true, &stream, { [&](QDialog& window) { print(window); } });
    QVERIFY(!answer);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(gv().ImpressoraPadrao(), Printer2);
    // Cleared in memory and loaded again, so the last comparison reads what was saved to the file
    // and not what was left in the variable.
    gv().setImpressoraPadrao(QString());
    gv().LoadUltimoAcesso();
    QCOMPARE(gv().ImpressoraPadrao(), Printer2);
}

// A settings file made read-only pins the printer: a document that leaves the choice free is
// not printed elsewhere, and the pin holds for the next document in memory too.
void TestGEDDocumento::choiceRefusedByAPinnedFile()
{
    gv().setImpressoraPadrao(Printer1);
    // The file must exist with Printer1 in it before it is made read-only, or there would be
    // nothing to pin.
    gv().SaveUltimoAcesso();
    const QString settings = m_dir->filePath(QStringLiteral("VexloGED.cfg"));
    QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    m_choices.append(toPrinter(Printer2));
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const bool answer = run(0, 0, true, true, &stream, { [&](QDialog& window) { print(window); } });
    QVERIFY(!answer);
    // Exactly one critical message: the failed save is reported once and ends the print. Just the
    // start of the text is compared, as what follows the file name is left open.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(settings)),
        qPrintable(m_errors.first()));
    QCOMPARE(gv().ImpressoraPadrao(), Printer1);
}

void TestGEDDocumento::printToFileRefusedWhenPinned()
{
    // The document doesn't leave the choice free (seleciona false), and a file is not the pinned
    // printer even though the dialog's printer was never changed.
    gv().setImpressoraPadrao(Printer1);
    const QString file = m_dir->filePath(QStringLiteral("copy.pdf"));
    m_choices.append(toFile(file));
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const bool answer = run(0, 0, true, false, &stream, { [&](QDialog& window) { print(window); } });
    QCOMPARE(m_messages, QStringList(QStringLiteral("Favor selecionar a impressora VexloPDF")));
    QVERIFY(!answer);
    QVERIFY(!QFileInfo::exists(file));
}

void TestGEDDocumento::emptyStream_data()
{
    QTest::addColumn<bool>("noStream");
    QTest::newRow("empty stream") << false;
    QTest::newRow("no stream at all") << true;
}

void TestGEDDocumento::emptyStream()
{
    QFETCH(bool, noStream);
    QByteArray empty;
    QBuffer stream(&empty);
    stream.open(QIODevice::ReadOnly);
    gv().setImpressoraPadrao(Printer1);
    // The quota allows one print and none is made, so a failed try that was counted would disable
    // the action by the second step. Both rows, an empty buffer and a null stream, must give the
    // same message without a dialog.
    const bool answer = run(0, 1, true, false, noStream ? nullptr : &stream,
        { [&](QDialog& window) { print(window); },
            // Nothing counted: the quota of one is still there.
            [&](QDialog& window) {
                QVERIFY(window.findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
            } });
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_messages,
        QStringList(
            QStringLiteral("Não foi possível baixar o documento. Feche esta janela e tente imprimir de "
                           "novo; nada foi impresso nem contado.")));
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!answer);
}

void TestGEDDocumento::refusedDocumentNeverShows()
{
    QByteArray page("<html><body>Erro</body></html>");
    QBuffer stream(&page);
    stream.open(QIODevice::ReadOnly);
    // The steps are empty because the window should never open. The exception passes through run
    // and errorOf gives back its text.
    const QString error = errorOf([&] { run(0, 0, true, true, &stream, {}); });
    QCOMPARE(error, QStringLiteral("File is not a PDF document or is corrupted"));
    QVERIFY(!m_shown);
    QCOMPARE(m_dialogs, 0);
}

void TestGEDDocumento::printerErrorsAtOpening()
{
    // The remembered printer must be made current, and there is none to be had.
    gv().setImpressoraPadrao(Printer2);
    // Differs from the remembered printer, so opening the document has to switch, and the switch
    // is what fails.
    DefinirImpressoraPadrao(Printer1);
    // A scheduler that cannot be reached lists no printer, as on a system with none installed.
    const QByteArray missing = m_dir->filePath(QStringLiteral("no-cups.sock")).toUtf8();
    cupsSetServer(missing.constData());
    // The server setting outlives this test. The guard puts the default back on every way out,
    // including the early return of a failed QCOMPARE, so later tests find their printers.
    const auto restore = qScopeGuard([] { cupsSetServer(nullptr); });
    QByteArray pdf = makeNumberedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const QString error = errorOf([&] { run(0, 0, true, false, &stream, {}); });
    QCOMPARE(error, QStringLiteral("There is no default printer currently selected"));
    QVERIFY(!m_shown);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_dialogs, 0);
}

void TestGEDDocumento::drawnChoices_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QList<int>>("pages"); // as they are in the file

    Choice choice;
    choice.copies = 1;
    choice.from = 2;
    choice.to = 3;
    QTest::newRow("range") << choice << QList<int> { 2, 3 };
    choice.reverse = true;
    QTest::newRow("range reversed") << choice << QList<int> { 3, 2 };
    // Starting over drops the range, the order and the one copy. Copies is 0 again, so the
    // dialog's two apply: collated, they give the pages 1, 2, 3 twice.
    choice = Choice();
    QTest::newRow("the dialog's two copies") << choice << QList<int> { 1, 2, 3, 1, 2, 3 };
    // Without collation each page is repeated before the next one, and the reverse order starts
    // from the last: 3, 3, 2, 2, 1, 1.
    choice.collate = false;
    choice.reverse = true;
    QTest::newRow("two uncollated copies reversed") << choice << QList<int> { 3, 3, 2, 2, 1, 1 };
}

void TestGEDDocumento::drawnChoices()
{
    QFETCH(Choice, choice);
    QFETCH(QList<int>, pages);
    const QString file = m_dir->filePath(QStringLiteral("drawn.pdf"));
    // The path is filled in here and not in the data table, because the table is built when the
    // test's folder does not exist yet.
    choice.file = file;
    m_choices.append(choice);
    QByteArray pdf = makeMarkedPdf(3);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    QVERIFY(run(0, 0, true, true, &stream, { [&](QDialog& window) { print(window); } }));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    // Drawn pages are pictures: the marks tell them apart.
    QCOMPARE(markedPages(file), pages);
}

void TestGEDDocumento::pagesNotInDocument()
{
    Choice choice;
    choice.file = m_dir->filePath(QStringLiteral("none.pdf"));
    choice.from = 5;
    choice.to = 6;
    m_choices.append(choice);
    QByteArray pdf = makeNumberedPdf(3);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    // The same pattern as for the empty stream: a quota of one, a refused print, and a second step
    // that finds the action still enabled. The message names the page total, 3, and the range
    // asked for, 5-6.
    const bool answer = run(0, 1, true, true, &stream,
        { [&](QDialog& window) { print(window); },
            [&](QDialog& window) {
                QVERIFY(window.findChild<QAction*>(QStringLiteral("actImprimir"))->isEnabled());
            } });
    QCOMPARE(m_messages,
        QStringList(
            QStringLiteral("Nenhuma página do documento (3 no total) está entre as páginas escolhidas "
                           "(5-6). Escolha outras páginas.")));
    QVERIFY(!answer);
    QVERIFY(!QFileInfo::exists(choice.file));
}

// A stamp that cannot be added to the document refuses the print with its reason: nothing goes
// to the printer, nothing is written down, registered or counted.
void TestGEDDocumento::stampThatCannotBeApplied()
{
    // The stamping library is looked for in the program folder, which is a temporary one here, so
    // it is linked in from the build.
    QVERIFY(QFile::link(QStringLiteral(VEXLO_PROGRAM_DIR "/libvexloged-stamp.so"),
        m_dir->filePath(QStringLiteral("libvexloged-stamp.so"))));
    // The engine opens a page far larger than any paper; the stamp cannot tell where its bottom
    // edge is.
    QByteArray pdf
        = rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 99999999999 842] >>" });
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    Choice queue;
    queue.printer = Printer2;
    m_choices.append(queue);
    int carimbos = 0;
    int anotadas = 0;
    int entregues = 0;
    TServiceCall chamada;
    // The null pointers are the journal and the history: this session has neither, and the signals
    // counted below show how far the print got.
    TPrintSession sessao(documentoComRegras(0, 0, true, true), chamada, nullptr, nullptr);
    sessao.setCarimbo([&](const TImpressao&, int) {
        ++carimbos;
        return TPrintStamp { QStringLiteral("Cópia controlada nº 1"), QString() };
    });
    connect(&sessao, &TPrintSession::anotada, this, [&] { ++anotadas; });
    connect(&sessao, &TPrintSession::entregue, this, [&] { ++entregues; });
    QVERIFY(!run(0, 0, true, true, &stream, { [&](QDialog& window) { print(window); } }, &sessao));
    QCOMPARE(m_dialogs, 1);
    // Together the counters place the refusal: the dialog was answered and the stamp asked for
    // once, but the print was neither written down nor handed over.
    QCOMPARE(carimbos, 1);
    QCOMPARE(anotadas, 0);
    QCOMPARE(entregues, 0);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(
        m_errors.first().contains(QStringLiteral("stamp cannot be added")), qPrintable(m_errors.first()));
}

void TestGEDDocumento::closedDuringPrint_data()
{
    QTest::addColumn<bool>("escape"); // else the window's close
    QTest::addColumn<bool>("writtenDown"); // closed once the print is written down, else before
    QTest::newRow("Escape while the stamp is made") << true << false;
    QTest::newRow("close while the stamp is made") << false << false;
    QTest::newRow("Escape during the hand-over") << true << true;
    QTest::newRow("close during the hand-over") << false << true;
}

// Closing the window before the print is written down leaves it: nothing counted or printed.
// Once written down the window stays until the hand-over has ended, says why, then closes.
void TestGEDDocumento::closedDuringPrint()
{
    QFETCH(bool, escape);
    // Decides which of the two handlers below closes the window; the other one leaves it alone, so
    // there is one close in each row.
    QFETCH(bool, writtenDown);
    QByteArray pdf = makeNumberedPdf(60);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    Choice queue;
    queue.printer = Printer2;
    m_choices.append(queue);
    TServiceCall chamada;
    TPrintSession sessao(documentoComRegras(0, 0, true, true), chamada, nullptr, nullptr);
    int anotadas = 0;
    int entregues = 0;
    int canceladas = 0;
    bool stayed = false;
    QString why;
    QDialog* shown = nullptr;
    auto close = [&] {
        if (escape)
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->close();
    };
    // Closed as the check before the write-down starts, so that it is surely under way: the call
    // it runs in ends as left, whatever its worker has done by then.
    connect(&chamada, &TServiceCall::started, this, [&] {
        // Other calls may start during the print; the stage picks out the one belonging to the
        // stamp.
        if (sessao.EtapaAtual() == TPrintSession::Etapa::Carimbo && !writtenDown)
            close();
    });
    connect(&sessao, &TPrintSession::anotada, this, [&] {
        ++anotadas;
        if (!writtenDown)
            return;
        // The close is asked for inside the signal, so the print is written down but not yet
        // handed over. The window's visibility and its explanation are read at once, before it
        // closes by itself.
        close();
        stayed = shown->isVisible();
        why = shown->findChild<QLabel*>(QStringLiteral("lblEtapa"))->text();
    });
    connect(&sessao, &TPrintSession::entregue, this, [&] { ++entregues; });
    connect(&sessao, &TPrintSession::cancelada, this, [&] { ++canceladas; });
    // Queued first and run by the window's event loop, since AbrirPDFDocumento below does not
    // return until the window is gone. The window must be in shown before print is called, because
    // both handlers use it.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        print(*shown);
    });
    // Called directly and not through run, whose timer would close the window itself and hide
    // whether the close made here took effect.
    const int impressoes = AbrirPDFDocumento(sessao, &stream);
    // A print left early can have a worker still busy after the window has closed. Waiting here
    // lets the last signals arrive before they are counted and before the session is destroyed.
    QTRY_VERIFY(!sessao.Ocupada());
    QCOMPARE(impressoes, writtenDown ? 1 : 0);
    QCOMPARE(anotadas, writtenDown ? 1 : 0);
    QCOMPARE(entregues, writtenDown ? 1 : 0);
    QCOMPARE(canceladas, writtenDown ? 0 : 1);
    QCOMPARE(stayed, writtenDown);
    if (writtenDown)
        QCOMPARE(why,
            QStringLiteral(
                "A impressão já foi anotada e está sendo entregue; a janela fecha quando terminar."));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
}

// Returns the row with the given id, or an empty document when the service doesn't list it, so
// callers should check the id before using the rest.
TDocumentoPendente TestGEDDocumento::documentoDoServico(int idDocCtrlUsr)
{
    if (!m_service) {
        m_service = std::make_unique<DocServiceProcess>();
        // A fatal stop, because QVERIFY returns without a value and can't be used in a function
        // that returns one.
        if (!m_service->start())
            qFatal("the substitute service did not start: %s", qPrintable(m_service->errorString()));
        m_token = signInToken(*m_service, QString::fromLatin1(DocServiceProcess::kAna));
    }
    // Set on each call, not just at the start: printLines points the base address at its own peer
    // afterwards, and the list has to come from the service again in the next row.
    gv().setBaseURL(m_service->baseUrl());
    gv().setTokenCompany(m_service->companyToken());
    gv().setTokenAuth(m_token);
    gv().User().setID_Empresa(1);
    gv().User().setId(1);
    if (const std::unique_ptr<TFDMemTable> table = TServiceGED::GetDocumentosPendentesImpressao(1, 1)) {
        for (int row = 0; row < table->RecordCount(); ++row) {
            if (const auto found = DocumentoPendente(*table, row);
                found && found->idDocCtrlUsr == idDocCtrlUsr)
                return *found;
        }
    }
    return {};
}

// Found through the application's top-level windows and not through a step's argument, so that it
// can also be used from a session signal. Null when no print window is visible.
QTreeWidget* TestGEDDocumento::printList()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TfrmGED_Documento*>(window) && window->isVisible())
            return window->findChild<QTreeWidget*>(QStringLiteral("lstImpressoes"));
    }
    return nullptr;
}

QStringList TestGEDDocumento::texts(const QTreeWidgetItem& item)
{
    QStringList shown;
    for (int column = 0; column < item.columnCount(); ++column)
        shown << item.text(column);
    return shown;
}

void TestGEDDocumento::summary_data()
{
    QTest::addColumn<bool>("seleciona");
    QTest::addColumn<int>("impressa");
    QTest::addColumn<int>("permitida");
    // Of lblDocumento, lblPaginas, lblImpressoes, lblImpressora and lblFixacao.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("names");
    const QString documento = QStringLiteral("Documento: Procedimento de calibração");
    QTest::newRow("pinned to this workstation")
        << false << 2 << 5
        << QStringList { documento, "Páginas: 3", "2 de 5 impressões", "Impressora: VexloPDF-2",
               "Fixada nesta estação" }
        << QStringList { documento, "Páginas do documento: 3", "Impressões feitas e permitidas: 2 de 5",
               "Impressora em que o documento será impresso: VexloPDF-2",
               "A impressora está fixada nesta estação de trabalho; o documento só sai nela." };
    QTest::newRow("free, without a limit")
        << true << 1 << 0
        << QStringList { documento, "Páginas: 3", "Impressões feitas: 1, sem limite", "Impressora: VexloPDF",
               "Escolhida ao imprimir" }
        << QStringList { documento, "Páginas do documento: 3",
               "Impressões feitas: 1; sem limite de impressões",
               "Impressora em que o documento será impresso: VexloPDF",
               "A impressora pode ser escolhida na janela de impressão." };
}

// What the next print will be, before it is made: a pinned document names the printer remembered
// here, a free one the printer the print dialog opens on.
void TestGEDDocumento::summary()
{
    QFETCH(bool, seleciona);
    QFETCH(int, impressa);
    QFETCH(int, permitida);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, names);
    // The remembered and the current printer differ on purpose: the pinned row must show
    // VexloPDF-2 and the free row VexloPDF, so mixing up the two sources would fail one of them.
    gv().setImpressoraPadrao(Printer2);
    DefinirImpressoraPadrao(Printer1);
    TDocumentoPendente documento = documentoComRegras(impressa, permitida, true, seleciona);
    documento.assunto = QStringLiteral("Procedimento de calibração");
    TServiceCall chamada;
    TPrintSession sessao(documento, chamada, nullptr, nullptr);
    QByteArray pdf = makeNumberedPdf(3);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    QStringList texts;
    QStringList accessible;
    // Starts as true, so the final check fails if the step never reached the list.
    bool listShown = true;
    run(0, 0, true, true, &stream, { [&](QDialog& window) {
        for (const char* name :
            { "lblDocumento", "lblPaginas", "lblImpressoes", "lblImpressora", "lblFixacao" }) {
            auto* label = window.findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label && label->isVisible(), name);
            texts << label->text();
            accessible << label->accessibleName();
        }
        listShown = window.findChild<QTreeWidget*>(QStringLiteral("lstImpressoes"))->isVisible();
    } },
        &sessao);
    // The texts are gathered in the step and compared here in one go, so a failed check reports
    // the label that differs after the window has closed.
    QCOMPARE(texts, shown);
    QCOMPARE(accessible, names);
    // Nothing printed yet: no prints' list.
    QVERIFY(!listShown);
}

void TestGEDDocumento::printLines_data()
{
    QTest::addColumn<bool>("answers"); // the service answers the registration, else it says nothing
    QTest::addColumn<QString>("counted");
    QTest::newRow("printed and counted") << true << "contada pelo serviço";
    QTest::newRow("the service silent: left in the journal") << false << "aguardando no diário";
}

// Each print of the opening is a line of the window, from its write-down to its job's end, with
// the real service, journal, history and follow-up of the virtual printer's job.
void TestGEDDocumento::printLines()
{
    QFETCH(bool, answers);
    QFETCH(QString, counted);
    const TDocumentoPendente documento = documentoDoServico(105);
    QCOMPARE(documento.idDocCtrlUsr, 105);
    RawHttpPeer peer;
    peer.setUpstream(m_service->port());
    // Changed after the document was fetched directly from the service; what the print sends from
    // here on goes to the peer, with the service behind it.
    gv().setBaseURL(peer.baseUrl());
    // Counted by the service, and the connection closed without a word.
    if (!answers)
        peer.enqueue(RawHttpPeer::Step { {}, true, false, false });
    TServiceCall chamada;
    TPrintJournal journal(m_dir->filePath(QStringLiteral("VexloGED.journal")));
    TPrintHistory historico(m_dir->filePath(QStringLiteral("VexloGED.history")));
    TPrintFollowUp acompanhamento(historico);
    // Made last and so destroyed first: the call, journal, history and follow-up it was given are
    // all still there when it goes.
    TPrintSession sessao(documento, chamada, &journal, &historico);
    sessao.setCarimbo({});
    sessao.setAcompanhamento(&acompanhamento);
    Choice choice = toPrinter(Printer2);
    choice.copies = 1;
    m_choices.append(choice);
    QByteArray pdf = makeNumberedPdf(2);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);

    // As the print is written down, its line is there already, on its way to the printer.
    QStringList writtenDown;
    // If the line is not there at this moment, writtenDown stays empty and the comparison below
    // fails, instead of the signal handler reaching into a missing list.
    connect(&sessao, &TPrintSession::anotada, this, [&] {
        if (QTreeWidget* list = printList(); list && list->isVisible() && list->topLevelItemCount() == 1)
            writtenDown = texts(*list->topLevelItem(0));
    });
    QStringList ended;
    QString sentence;
    const bool printed = run(0, 0, true, true, &stream,
        { [&](QDialog& window) { print(window); },
            [&](QDialog&) {
                QTreeWidget* list = printList();
                QVERIFY(list && list->isVisible());
                QCOMPARE(list->topLevelItemCount(), 1);
                // The job's end comes from the follow-up, after the print's own stages.
                QTRY_VERIFY_WITH_TIMEOUT(
                    list->topLevelItem(0)->text(5) != QStringLiteral("na impressora ..."), 120000);
                ended = texts(*list->topLevelItem(0));
                sentence = list->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString();
            } },
        &sessao);
    QVERIFY(printed);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(sessao.ImpressoesDaAbertura().size(), 1);
    const TImpressao& impressao = sessao.ImpressoesDaAbertura().first().impressao;
    QVERIFY(impressao.trabalho > 0);
    // The new print's number follows those already made according to the service: with 2 made
    // before, this one is number 3.
    const QString numero = QString::number(documento.cota.impressas + 1);
    const QString hora = impressao.feitaEm.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    const QString job = QStringLiteral("nº %1").arg(impressao.trabalho);
    // At the write-down there is no job number yet: column 4 says it is being sent, and the
    // outcome and the service's answer are empty. The same line is complete in the comparison that
    // follows.
    QCOMPARE(writtenDown,
        QStringList(
            { numero, hora, "1 (todas as páginas)", Printer2, "enviando ...", QString(), QString() }));
    QCOMPARE(
        ended, QStringList({ numero, hora, "1 (todas as páginas)", Printer2, job, "impressa", counted }));
    QCOMPARE(sentence,
        QStringLiteral(
            "Impressão nº %1, anotada às %2; cópias: 1 (todas as páginas); impressora %3; trabalho: %4; "
            "saída: impressa; serviço: %5")
            .arg(numero, hora, Printer2, job, counted));
    // An answered registration leaves the journal empty. With the service silent the entry stays,
    // which is what the last column tells the user.
    QCOMPARE(journal.Entradas().size(), answers ? 0 : 1);
}

// Makes the QApplication that the windows need and runs the tests. The moc file is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestGEDDocumento)
#include "tst_geddocumento.moc"
