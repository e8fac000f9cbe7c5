#include "AppConfig.h"
#include "BringToFront.h"
#include "CommandLine.h"
#include "Composition.h"
#include "Dialogs.h"
#include "ErrorBox.h"
#include "FontWarmUp.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "Log.h"
#include "RepositoryImages.h"
#include "SingleInstance.h"
#include "TerminationSignal.h"
#include "Translations.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    installLogPattern();
    // --help, --version and a mistyped option are answered before any display is opened.
    const TCommandLine commandLine = TCommandLine::parse(argc, argv);
    if (commandLine.action() != TCommandLine::Action::Run)
        return commandLine.answer(argc, argv);
    TFontWarmUp fontWarmUp;
    QApplication app(argc, argv);
    fontWarmUp.wait();
    // Before the configuration is read, so that its errors speak the user's language too.
    installTranslations();
    QApplication::setApplicationName(QStringLiteral("VexloGED Printer"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vexloged-printer"));
    // One program per user and desktop session: a second start shows the first one's window.
    TSingleInstance instance;
    if (instance.start() == TSingleInstance::Outcome::HandedOver)
        return 0;

    // A configuration that cannot be used stops the program before any window shows.
    const AppConfigResult loaded = loadAppConfig(QCoreApplication::applicationDirPath());
    if (!loaded.config) {
        qCCritical(lcSettings).noquote() << loaded.error;
        TDialogs::ShowError(nullptr, loaded.error);
        return 1;
    }
    setAppConfig(*loaded.config);
    qCDebug(lcSettings).noquote() << "configuration read from" << QCoreApplication::applicationDirPath();
    gv();

    TdmRepository dmRepository;
    std::unique_ptr<TfrmGEDPrinterPrincipal> frmGEDPrinterPrincipal;
    if (!RunShowingErrors(nullptr,
            [&] { frmGEDPrinterPrincipal = std::make_unique<TfrmGEDPrinterPrincipal>(ComporPrograma()); }))
        return 1;
    // The session ending closes the window as Fechar does: the call out ends, every print
    // written down stays in the journal, and the program leaves.
    const TTerminationSignal termination([&] {
        frmGEDPrinterPrincipal->close();
        QCoreApplication::quit();
    });
    QObject::connect(&instance, &TSingleInstance::showRequested, frmGEDPrinterPrincipal.get(),
        [window = frmGEDPrinterPrincipal.get()] { bringToFront(window); });
    showAtStart(frmGEDPrinterPrincipal.get(), commandLine.bandeja());
    return app.exec();
}
