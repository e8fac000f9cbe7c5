#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's tray, where the desktop has one: a tooltip that says who
// is signed in and how many documents wait, and a menu to show the window, refresh the list or
// end the program. Without a tray nothing shows and the menu still answers. GUI thread only.
// The tray is looked for, and the icon made, once the event loop runs: reading an icon theme
// takes about as long as showing the window, which should not wait for it.
class TTrayIcon : public QObject {
    Q_OBJECT

public:
    TTrayIcon(std::function<QIcon()> icon, QObject* parent = nullptr);
    ~TTrayIcon() override;

    // user empty: nobody is signed in.
    void setEstado(const QString& usuario, int pendentes);
    QString toolTip() const { return FToolTip; }
    QMenu* menu() const { return FMenu; }
    // False where the desktop has no tray.
    bool visible() const;

signals:
    void mostrar();
    void atualizar();
    void fechar();

private:
    void showInTray(const QIcon& icon);

    QMenu* FMenu;
    QAction* actMostrar;
    QAction* actAtualizar;
    QAction* actFechar;
    QSystemTrayIcon* FIcon = nullptr;
    QString FToolTip;
};
