#include "AppConfig.h"
#include "DocumentosGrid.h"
#include "GEDPrinterPrincipal.h"
#include "JobFollower.h"
#include "JournalTexts.h"
#include "ProgramFolder.h"
#include "RepositoryImages.h"
#include "TestFolder.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// The windows in the language of the environment the test was started in (CTest runs it under
// LANG=pt_BR.UTF-8, en_US.UTF-8 and C), with the translations installed at start-up as the
// program installs them; and catalogues that cannot be read.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindow();
    void printDialog();
    void configurationError();
    void countedTexts_data();
    void countedTexts();
    void unreadableCatalogue_data();
    void unreadableCatalogue();

private:
    enum Counted { InPortuguese, InEnglish, AsWritten }; // countedTexts' columns
    struct Expected {
        QStringList buttons; // Fechar, Login, LogOff, Imprimir, as shown (mnemonic marks removed)
        QString title;
        QString column; // the quota's column
        QString printTitle;
        QStringList printButtons; // Qt's own dialog
        QString configError; // how a missing configuration file starts
        Counted counted; // which of countedTexts' columns is shown
    };
    Expected m_expected;
    QTemporaryDir m_folder;
};

void TestLanguage::initTestCase()
{
    const QString lang = qEnvironmentVariable("LANG");
    if (lang.startsWith(u"pt_BR")) {
        m_expected = { { "Fechar", "Login", "LogOff", "Imprimir" }, "GED - Vexlo - impressão de documentos",
            "Qtde Impressão", "Imprimir", { "Imprimir", "Cancelar", "Opções >>" },
            "O arquivo de configuração", InPortuguese };
    } else if (lang.startsWith(u"en")) {
        m_expected = { { "Close", "Log in", "Log off", "Print" }, "GED - Vexlo - document printing", "Prints",
            "Print", { "Print", "Cancel", "Options >>" }, "The configuration file", InEnglish };
    } else {
        // C, POSIX or a language without a catalogue: the texts as written.
        m_expected = { { "Fechar", "Login", "LogOff", "Imprimir" }, "GED - Vexlo - impressão de documentos",
            "Qtde Impressão", "Print", { "Print", "Cancel", "Options >>" }, "The configuration file", AsWritten };
    }
    QVERIFY(m_folder.isValid());
    useTestProgramFolder(m_folder.path());
}

void TestLanguage::mainWindow()
{
    TdmRepository repository;
    TfrmGEDPrinterPrincipal window(ComporPrograma());
    QCOMPARE(window.windowTitle(), m_expected.title);
    QStringList shown;
    for (const char* name : { "btnFechar", "btnLogin", "btnLogOff", "btnImprimir" }) {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        // The caption keeps its Alt+letter, and the accessible name is the caption as shown.
        QVERIFY2(QKeySequence::mnemonic(button->text()).count() == 1, qPrintable(button->text()));
        QCOMPARE(button->accessibleName(), QString(button->text()).remove(u'&'));
        shown << button->accessibleName();
    }
    QCOMPARE(shown, m_expected.buttons);
    const QAbstractItemModel* model = window.grid()->view()->model();
    QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), m_expected.column);
}

void TestLanguage::printDialog()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), m_expected.printTitle);
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible())
            buttons << QString(button->text()).remove(u'&');
    }
    for (const QString& caption : std::as_const(m_expected.printButtons))
        QVERIFY2(buttons.contains(caption), qPrintable(buttons.join(u'|')));
}

void TestLanguage::configurationError()
{
    QTemporaryDir empty;
    const AppConfigResult loaded = loadAppConfig(empty.path());
    QVERIFY(!loaded.config);
    QVERIFY2(loaded.error.startsWith(m_expected.configError), qPrintable(loaded.error));
}

// Texts with a count take the count's form in every language, the texts as written too.
void TestLanguage::countedTexts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("portuguese");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("asWritten");

    const auto queue = [](int ahead) {
        TJobStatus status;
        status.known = true;
        status.state = 3; // pending
        status.jobsAhead = ahead;
        return JobStatusLine(status, 0);
    };
    QTest::newRow("1 waiting") << TJournalTexts::Situacao(1, 0, 0)
                               << "1 impressão aguardando registro no serviço"
                               << "1 print waiting for registration with the service"
                               << "1 impressão aguardando registro no serviço";
    QTest::newRow("2 waiting") << TJournalTexts::Situacao(2, 0, 0)
                               << "2 impressões aguardando registro no serviço"
                               << "2 prints waiting for registration with the service"
                               << "2 impressões aguardando registro no serviço";
    QTest::newRow("3 for a sign-in") << TJournalTexts::Situacao(0, 3, 0)
                                     << "3 impressões aguardando novo login para registro no serviço"
                                     << "3 prints waiting for a new sign-in for registration with the service"
                                     << "3 impressões aguardando novo login para registro no serviço";
    QTest::newRow("1 refused, 12 waiting")
        << TJournalTexts::Situacao(12, 0, 1)
        << "12 impressões aguardando registro no serviço; 1 impressão recusada pelo serviço"
        << "12 prints waiting for registration with the service; 1 print refused by the service"
        << "12 impressões aguardando registro no serviço; 1 impressão recusada pelo serviço";
    QTest::newRow("1 job ahead") << queue(1) << "Aguardando na fila de impressão: 1 trabalho à frente"
                                 << "Waiting in the print queue: 1 job ahead"
                                 << "Waiting in the print queue: 1 job ahead";
    QTest::newRow("4 jobs ahead") << queue(4) << "Aguardando na fila de impressão: 4 trabalhos à frente"
                                  << "Waiting in the print queue: 4 jobs ahead"
                                  << "Waiting in the print queue: 4 jobs ahead";
}

void TestLanguage::countedTexts()
{
    QFETCH(QString, shown);
    QFETCH(QString, portuguese);
    QFETCH(QString, english);
    QFETCH(QString, asWritten);
    const QString expected = QStringList { portuguese, english, asWritten }.at(m_expected.counted);
    QCOMPARE(shown, expected);
}

// A catalogue that cannot be read is not used: the texts stay as written.
void TestLanguage::unreadableCatalogue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString good = QStringLiteral(VEXLO_PROGRAM_DIR "/translations/vexloged_pt_BR.qm");
    QFile file(good);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(good));
    const QByteArray real = file.readAll();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a catalogue") << QByteArray("<TS version=\"2.1\" language=\"pt_BR\">");
    QTest::newRow("cut short") << real.left(real.size() / 2);
    QByteArray garbled = real;
    for (qsizetype i = 16; i < garbled.size(); i += 7)
        garbled[i] = char(0xff);
    QTest::newRow("garbled") << garbled;
}

void TestLanguage::unreadableCatalogue()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    writeTestFile(folder.filePath(QStringLiteral("vexloged_pt_BR.qm")), bytes);
    QTranslator translator;
    const bool loaded = loadTranslation(
        translator, QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("vexloged"), folder.path());
    const QString text = translator.translate("TfrmGEDPrinterPrincipal", "&Fechar");
    // Either refused, or read without giving anything but the text as written.
    QVERIFY2(!loaded || text.isEmpty() || text == u"&Fechar", qPrintable(text));
    // Nothing of it reaches the application.
    QCOMPARE(QCoreApplication::translate("NoSuchContext", "&Fechar"), QStringLiteral("&Fechar"));
}

// The program's start-up: the translations of the environment's locale, from the program's
// folder, before any window.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setProgramFolder(QStringLiteral(VEXLO_PROGRAM_DIR));
    installTranslations();
    TestLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
