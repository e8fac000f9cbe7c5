#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class TAutostartAction;

// The program's icon in the desktop's tray, where the desktop has one: a tooltip that says who
// is signed in and how many documents wait, and a menu to show the window, refresh the list or
// end the program, and the choice of starting with the desktop session. Without a tray nothing shows and the menu still answers. GUI thread only.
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
    // "Iniciar com a sessão", which the main window shows as well.
    QAction* iniciarComSessao() const;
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
    TAutostartAction* actIniciarComSessao;
    QAction* actFechar;
    QSystemTrayIcon* FIcon = nullptr;
    QString FToolTip;
};
