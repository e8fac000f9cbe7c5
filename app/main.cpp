#include "AppConfig.h"
#include "Composition.h"
#include "Dialogs.h"
#include "ErrorBox.h"
#include "FontWarmUp.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "Log.h"
#include "RepositoryImages.h"
#include "TerminationSignal.h"
#include "Translations.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    installLogPattern();
    TFontWarmUp fontWarmUp;
    QApplication app(argc, argv);
    fontWarmUp.wait();
    // Before the configuration is read, so that its errors speak the user's language too.
    installTranslations();
    QApplication::setApplicationName(QStringLiteral("VexloGED Printer"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vexloged-printer"));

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
    frmGEDPrinterPrincipal->show();
    return app.exec();
}
