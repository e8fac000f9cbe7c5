#include "BringToFront.h"

#include "Log.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

void bringToFront(QWidget* window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // A sign-in or a print window holds the input: it is the one to answer.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}

bool showAtStart(QWidget* window, bool inTray)
{
    if (inTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcDesktop) << "started in the tray";
        return false;
    }
    window->show();
    return true;
}
