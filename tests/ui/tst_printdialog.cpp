// The print window with the system's own print dialog, driven as a user would (its fields found
// by name, clicked and typed into), printing on the virtual CUPS printer; the queue's output is
// read back page by page.
#include "AppConfig.h"
#include "CurrentPrinter.h"
#include "Dialogs.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PrintSession.h"
#include "ProgramFolder.h"
#include "QueueJobs.h"
#include "SessionDriver.h"
#include "ServiceCall.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

// The tests count on the dialog opening with two copies on this queue: they compare m_copiesShown
// with 2.
const QString Queue = QStringLiteral("VexloPDF-2");

using DialogStep = std::function<void(QPrintDialog&)>;
using Attributes = QMap<QByteArray, QString>;

// Looks a widget up by its object name and brings it into view. A missing one ends the whole run,
// as the callers use the pointer unchecked.
template<typename T> T* part(QPrintDialog& dialog, const char* name)
{
    auto* widget = dialog.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("the print dialog has no %s", name);
    // A part on a tab of the options shows once its tab is chosen.
    for (QWidget* page = widget; page && page != &dialog; page = page->parentWidget()) {
        // QTabWidget keeps its pages in an inner stack, so the tab widget is the page's
        // grandparent. The walk goes on up to the dialog, which also covers tabs within tabs.
        if (auto* tabs = qobject_cast<QTabWidget*>(
                page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr)) {
            // indexOf gives -1 for a grandchild that is not one of the pages.
            if (tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
    }
    return widget;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void showOptions(QPrintDialog& dialog)
{
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        // The ">>" marks options still folded away; without this test a second call could fold
        // them again.
        if (button->text().contains(QLatin1String("Options")) && button->text().contains(QLatin1String(">>")))
            click(button);
    }
}

void type(QWidget* field, const QString& text)
{
    field->setFocus();
    // Selects what the field holds, so that the typed text replaces it and is not added to it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

void setCopies(QPrintDialog& dialog, int copies)
{
    auto* spin = part<QSpinBox>(dialog, "copies");
    type(spin, QString::number(copies));
    // Turns the typed text into the value at once, without waiting for the field to lose focus.
    spin->interpretText();
}

// Moves down from the entry now selected, so the count is relative; in a fresh dialog one step
// reaches Odd Pages.
void choosePageSet(QPrintDialog& dialog, int downs)
{
    auto* list = part<QComboBox>(dialog, "pageSetCombo");
    list->setFocus();
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void printButton(QPrintDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // In a helper a failed QVERIFY returns from the helper alone; the test is marked as failed but
    // runs on.
    QVERIFY(buttons);
    click(buttons->button(QDialogButtonBox::Ok));
}

}

class TestPrintDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void choices_data();
    void choices();
    void reopenedKeepsRangeWithTwoCopies();
    void emptyStreamCountsNothing();
    void queueStateBeforeCount_data();
    void queueStateBeforeCount();

private:
    // Opens the print window on the document and presses Imprimir once per dialog step; each
    // step acts on the real dialog that then opens. Returns the window's answer.
    bool printWith(QIODevice* stream, const QList<DialogStep>& dialogSteps, TPrintSession* sessao = nullptr);
    // The output of the one job with these attributes that reached the queue after job `after`.
    QList<int> printedPages(int after, const Attributes& attributes);

    // Optional, so that init() can make a new folder for each test and cleanup() can delete it.
    std::optional<QTemporaryDir> m_dir;
    // Also picks the step: the dialog that raises this to n runs dialogSteps[n - 1].
    int m_dialogs = 0;
    // The copies each dialog showed on opening, read before its step changes them.
    QList<int> m_copiesShown;
    QStringList m_messages;
    // Kept apart from m_messages, which holds the program's own messages; printWith also reads it
    // to know that a dialog must be given up.
    QStringList m_qtBoxes;
};

void TestPrintDialog::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    AppConfig config;
    config.passphrase = QStringLiteral("Chave#2026!");
    setAppConfig(config);
    // A failure here keeps the other tests from running, so a missing queue is reported once.
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(Queue), "run scripts/start-printer.sh first");
}

// Runs before every data row too, so no count or message carries over from one row to the next.
void TestPrintDialog::init()
{
    m_dir.emplace();
    setProgramFolder(m_dir->path());
    m_dialogs = 0;
    m_copiesShown.clear();
    m_messages.clear();
    m_qtBoxes.clear();
    // Both settings get the queue; queueStateBeforeCount replaces both again after this has run.
    gv().setImpressoraPadrao(Queue);
    DefinirImpressoraPadrao(Queue);
    TDialogs::setPrintDialogAnswerer({});
    TDialogs::setMessageAnswerer(
        [this](QWidget*, const TDialogs::Message& message) { m_messages.append(message.text); });
}

void TestPrintDialog::cleanup()
{
    // The answerer holds this object, so it must not stay set after the test.
    TDialogs::setMessageAnswerer({});
    m_dir.reset();
}

// AbrirPDFDocumento blocks while its window is open, so a timer does the user's part from inside
// that loop. Each tick looks at the active modal widget and takes one action: close a box, start a
// dialog's step, press print or close the window.
bool TestPrintDialog::printWith(
    QIODevice* stream, const QList<DialogStep>& dialogSteps, TPrintSession* sessao)
{
    // Presses made so far. With one step the first free tick presses print, and the next tick that
    // finds the window idle closes it.
    qsizetype prints = 0;
    // The dialog whose step is already scheduled, so that later ticks do not run the step twice.
    QPrintDialog* handled = nullptr;
    // True from the scheduling of a press until trigger() returns, which spans the dialog's whole
    // loop.
    bool busy = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A box opened over the print dialog is itself the active modal widget, so it is dealt
        // with before the dialog behind it.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Qt's own boxes (a refused range): noted, so that the test fails, and closed with
            // the dialog behind them.
            m_qtBoxes.append(box->text());
            box->close();
            return;
        }
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            // A dialog still open after its step is normally left alone. Once a box has been noted
            // it is rejected, as otherwise nothing would close it and the test would hang.
            if (handled == dialog) {
                if (!m_qtBoxes.isEmpty())
                    dialog->reject();
                return;
            }
            handled = dialog;
            ++m_dialogs;
            m_copiesShown.append(part<QSpinBox>(*dialog, "copies")->value());
            // Outside this handler, as a box that the dialog opens runs a loop of its own.
            QTimer::singleShot(0, dialog, [&, dialog, step = m_dialogs - 1] { dialogSteps[step](*dialog); });
            return;
        }
        auto* documento = qobject_cast<TfrmGED_Documento*>(modal);
        // A print under way ends first.
        if (!documento || busy || documento->Imprimindo())
            return;
        // The last dialog is done with by now. A new one may get the same address, and with the
        // old pointer kept its step would be skipped.
        handled = nullptr;
        if (prints < dialogSteps.size()) {
            ++prints;
            busy = true;
            // Pressed outside this handler: the dialog runs its own loop, in which it polls on.
            QTimer::singleShot(0, modal, [&, modal] {
                modal->findChild<QAction*>(QStringLiteral("actImprimir"))->trigger();
                busy = false;
            });
            return;
        }
        // All the presses are done; closing the window lets AbrirPDFDocumento return.
        poll.stop();
        modal->close();
    });
    poll.start();
    // The session goes after the call, whose end waits for its worker.
    std::unique_ptr<TPrintSession> propria;
    TServiceCall chamada;
    // A caller that wants to watch the session's signals passes its own; the others get one that
    // lives as long as this call.
    if (!sessao) {
        propria
            = std::make_unique<TPrintSession>(documentoComRegras(0, 0, true, true), chamada, nullptr, nullptr);
        propria->setCarimbo({});
        sessao = propria.get();
    }
    return AbrirPDFDocumento(*sessao, stream);
}

QList<int> TestPrintDialog::printedPages(int after, const Attributes& attributes)
{
    int id = 0;
    // Other programs may print on the same queue: the job is known by what was asked of it.
    for (const int candidate : jobsAfter(Queue, after)) {
        const QueueJob job = queueJob(candidate);
        bool matches = job["document-format-supplied"] == QLatin1String("application/pdf");
        // Stops at the first attribute that differs. An expected "" matches a job that gives an
        // empty text for that name.
        for (auto it = attributes.cbegin(); matches && it != attributes.cend(); ++it)
            matches = job[it.key()] == it.value();
        // With several matches the last one in the list wins.
        if (matches)
            id = candidate;
    }
    // -1 stands for no such job and -2, below, for a job without output. Neither is a page number,
    // so the failed comparison shows which it was.
    if (!id)
        return { -1 };
    const QString output = waitForOutput(id);
    if (output.isEmpty())
        return { -2 };
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });
    return markedPages(output);
}

void TestPrintDialog::choices_data()
{
    QTest::addColumn<DialogStep>("step");
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<QList<int>>("printed");

    // The copies come out as whole sets, 1, 2, 3 and again 1, 2, 3, not page by page.
    QTest::newRow("confirmed unchanged: two copies")
        << DialogStep([](QPrintDialog& dialog) { printButton(dialog); })
        << Attributes { { "copies", "2" }, { "page-ranges", "" } } << QList<int> { 1, 2, 3, 1, 2, 3 };
    QTest::newRow("Pages 1,3") << DialogStep([](QPrintDialog& dialog) {
        showOptions(dialog);
        // The dialog opens with two copies; with one, the expected list shows the effect of the
        // page choice alone.
        setCopies(dialog, 1);
        click(part<QAbstractButton>(dialog, "pagesRadioButton"));
        // Single pages reach the queue as ranges of one page: "1,3" becomes 1-1,3-3.
        type(part<QLineEdit>(dialog, "pagesLineEdit"), QStringLiteral("1,3"));
        printButton(dialog);
    }) << Attributes { { "page-ranges", "1-1,3-3" } }
                               << QList<int> { 1, 3 };
    QTest::newRow("Odd Pages") << DialogStep([](QPrintDialog& dialog) {
        showOptions(dialog);
        setCopies(dialog, 1);
        choosePageSet(dialog, 1);
        printButton(dialog);
    }) << Attributes { { "page-set", "odd" } }
                               << QList<int> { 1, 3 };
    QTest::newRow("Reverse") << DialogStep([](QPrintDialog& dialog) {
        showOptions(dialog);
        setCopies(dialog, 1);
        click(part<QAbstractButton>(dialog, "reverse"));
        printButton(dialog);
    }) << Attributes { { "outputorder", "reverse" } }
                             << QList<int> { 3, 2, 1 };
    // Odd by the document's page numbers: page 3, not the first page of the range.
    QTest::newRow("pages from 2 to 3, Odd Pages") << DialogStep([](QPrintDialog& dialog) {
        showOptions(dialog);
        setCopies(dialog, 1);
        click(part<QAbstractButton>(dialog, "printRange"));
        type(part<QSpinBox>(dialog, "from"), QStringLiteral("2"));
        type(part<QSpinBox>(dialog, "to"), QStringLiteral("3"));
        choosePageSet(dialog, 1);
        printButton(dialog);
    }) << Attributes { { "page-ranges", "2-3" }, { "page-set", "odd" } }
                                                  << QList<int> { 3 };
}

void TestPrintDialog::choices()
{
    QFETCH(DialogStep, step);
    QFETCH(Attributes, attributes);
    QFETCH(QList<int>, printed);
    QByteArray pdf = makeMarkedPdf(3);
    // The buffer reads from this array without owning it, so the array must outlive the stream.
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    // Taken before printing, so that printedPages looks at later jobs only.
    const int before = lastJobId(Queue);
    QVERIFY(printWith(&stream, { step }));
    // Boxes and messages are checked before the counts, so that a failure shows their text first.
    QVERIFY2(m_qtBoxes.isEmpty(), qPrintable(m_qtBoxes.join('\n')));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_copiesShown, QList<int> { 2 });
    QCOMPARE(printedPages(before, attributes), printed);
}

// On reopening, the chosen pages must still be there while the copies are back at two, though the
// first job was sent with one.
void TestPrintDialog::reopenedKeepsRangeWithTwoCopies()
{
    QByteArray pdf = makeMarkedPdf(3);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    const int first = lastJobId(Queue);
    int second = 0;
    QString pagesShown;
    bool pagesChosen = false;
    QVERIFY(printWith(&stream,
        { [&](QPrintDialog& dialog) {
             showOptions(dialog);
             setCopies(dialog, 1);
             click(part<QAbstractButton>(dialog, "pagesRadioButton"));
             type(part<QLineEdit>(dialog, "pagesLineEdit"), QStringLiteral("1,3"));
             printButton(dialog);
         },
            [&](QPrintDialog& dialog) {
                // Read while the second dialog is open: the first job is already queued and the
                // second is not, so this id parts the two searches.
                second = lastJobId(Queue);
                // The fields are read before the button is pressed, as the dialog closes after
                // that.
                pagesChosen = part<QAbstractButton>(dialog, "pagesRadioButton")->isChecked();
                pagesShown = part<QLineEdit>(dialog, "pagesLineEdit")->text();
                printButton(dialog);
            } }));
    QVERIFY2(m_qtBoxes.isEmpty(), qPrintable(m_qtBoxes.join('\n')));
    QCOMPARE(m_copiesShown, QList<int>({ 2, 2 }));
    QVERIFY(pagesChosen);
    QCOMPARE(pagesShown, QStringLiteral("1,3"));
    // Both jobs come after this id; the single copy tells the first from the second.
    QCOMPARE(printedPages(first, { { "page-ranges", "1-1,3-3" }, { "copies", "1" } }), QList<int>({ 1, 3 }));
    // Two copies of pages 1 and 3 give 1, 3, 1, 3.
    QCOMPARE(printedPages(second, { { "page-ranges", "1-1,3-3" }, { "copies", "2" } }),
        QList<int>({ 1, 3, 1, 3 }));
}

void TestPrintDialog::emptyStreamCountsNothing()
{
    QByteArray empty;
    QBuffer stream(&empty);
    stream.open(QIODevice::ReadOnly);
    // The step is never reached: no dialog opens.
    QVERIFY(!printWith(&stream, { [](QPrintDialog& dialog) { dialog.reject(); } }));
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_messages,
        QStringList(
            QStringLiteral("Não foi possível baixar o documento. Feche esta janela e tente imprimir de "
                           "novo; nada foi impresso nem contado.")));
}

void TestPrintDialog::queueStateBeforeCount_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("message");
    // The expected message carries the queue's name and the reason set on the queue, so both must
    // come through unchanged.
    QTest::newRow("stopped") << "VexloTest-Stopped" << false
                             << "The printer VexloTest-Stopped is stopped: sem papel na bandeja 2";
    QTest::newRow("rejecting") << "VexloTest-Rejecting" << false
                               << "The printer VexloTest-Rejecting is not accepting jobs: em manutenção";
    QTest::newRow("idle") << Queue << true << "";
}

// A queue that cannot print refuses before anything is written down, counted or queued.
void TestPrintDialog::queueStateBeforeCount()
{
    QFETCH(QString, queue);
    QFETCH(bool, counted);
    QFETCH(QString, message);
    gv().setImpressoraPadrao(queue);
    DefinirImpressoraPadrao(queue);
    QByteArray pdf = makeMarkedPdf(1);
    QBuffer stream(&pdf);
    stream.open(QIODevice::ReadOnly);
    TServiceCall chamada;
    // Made here and not in printWith, so that the counters are connected before the window opens.
    TPrintSession sessao(documentoComRegras(0, 0, true, true), chamada, nullptr, nullptr);
    int anotadas = 0;
    int entregues = 0;
    int trabalho = 0;
    connect(&sessao, &TPrintSession::anotada, this, [&] { ++anotadas; });
    connect(&sessao, &TPrintSession::entregue, this, [&](const TImpressao& impressao, int jobId) {
        ++entregues;
        trabalho = jobId;
        // Inside the lambda a failed comparison leaves the lambda only; the failure is still
        // recorded.
        QCOMPARE(impressao.trabalho, jobId);
    });
    const int before = lastJobId(queue);
    QCOMPARE(printWith(&stream, { [](QPrintDialog& dialog) { printButton(dialog); } }, &sessao), counted);
    // A refused queue must give neither signal, and a good one exactly one of each.
    QCOMPARE(anotadas, counted ? 1 : 0);
    QCOMPARE(entregues, counted ? 1 : 0);
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList { message });
    if (counted) {
        // Other programs may print on the same queue: the job is the one the print window made.
        QVERIFY(jobsAfter(queue, before).contains(trabalho));
    } else {
        // An unchanged last id shows that the refused print put nothing on the queue.
        QCOMPARE(lastJobId(queue), before);
    }
}

QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
