#include "BringToFront.h"

#include "Log.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

// Qt ends the program when its last visible window closes; a window that stayed in the tray was
// never visible, so its closing (Fechar in the tray's menu) ends the program here.
class TQuitOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            auto* window = static_cast<QWidget*>(watched);
            // Once the close is done: a window that refused it is still there.
            QTimer::singleShot(0, window, [window] {
                if (!window->isVisible())
                    QCoreApplication::quit();
            });
        }
        return false;
    }
};

} // namespace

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
        window->installEventFilter(new TQuitOnClose(window));
        return false;
    }
    window->show();
    return true;
}
