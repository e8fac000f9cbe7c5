#include "AppConfig.h"
#include "GV.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VexloGED Printer"));

    const AppConfigResult loaded = loadAppConfig(QCoreApplication::applicationDirPath());
    if (!loaded.config) {
        std::fprintf(stderr, "vexloged-printer: %s\n", qPrintable(loaded.error));
        QMessageBox::critical(nullptr, QStringLiteral("VexloGED Printer"), loaded.error);
        return 1;
    }
    setAppConfig(*loaded.config);
    gv();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("GED - Vexlo - impressão de documentos"));
    window.resize(1223, 659);
    window.show();
    return app.exec();
}
