/*
 * Builds the tray menu at once and leaves the icon to a zero timer that fires in the event loop.
 * Choices such as Mostrar, and clicks on the icon, leave as signals for the owner to act on.
 * setEstado may run before the icon exists: the text waits in FToolTip until showInTray applies
 * it.
 */
#include "TrayIcon.h"

#include "AutostartAction.h"
#include "Log.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TTrayIcon::TTrayIcon(std::function<QIcon()> icon, QObject* parent)
    : QObject(parent)
    , FMenu(new QMenu)
{
    FMenu->setObjectName(QStringLiteral("mnuBandeja"));
    const auto acao = [this](const char* name, const QString& caption, void (TTrayIcon::*signal)()) {
        QAction* action = FMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    actMostrar
        = acao("actBandejaMostrar", QCoreApplication::translate("TTrayIcon", "Mostrar"), &TTrayIcon::mostrar);
    actAtualizar = acao(
        "actBandejaAtualizar", QCoreApplication::translate("TTrayIcon", "Atualizar"), &TTrayIcon::atualizar);
    actIniciarComSessao = new TAutostartAction(FMenu);
    actIniciarComSessao->setObjectName(QStringLiteral("actBandejaIniciarComSessao"));
    FMenu->addAction(actIniciarComSessao);
    connect(FMenu, &QMenu::aboutToShow, actIniciarComSessao, &TAutostartAction::refresh);
    FMenu->addSeparator();
    actFechar
        = acao("actBandejaFechar", QCoreApplication::translate("TTrayIcon", "Fechar"), &TTrayIcon::fechar);
    // Uses actAtualizar, so it must follow the menu's construction; that action starts disabled.
    setEstado(QString(), 0);

    // With this as context, the call is dropped if the object is destroyed first. The icon
    // function runs only when a tray is found.
    QTimer::singleShot(0, this, [this, icon = std::move(icon)] {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            qCInfo(lcDesktop) << "the desktop has no tray; no tray icon";
            return;
        }
        showInTray(icon());
    });
}

void TTrayIcon::showInTray(const QIcon& icon)
{
    FIcon = new QSystemTrayIcon(icon, this);
    FIcon->setContextMenu(FMenu);
    FIcon->setToolTip(FToolTip);
    // Other reasons, such as the request for the context menu, do not ask for the window.
    connect(FIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit mostrar();
    });
    FIcon->show();
}

TTrayIcon::~TTrayIcon()
{
    // The icon goes before the menu it points to. setContextMenu takes no ownership and the menu
    // has no parent, so it is deleted here.
    delete FIcon;
    delete FMenu;
}

void TTrayIcon::setEstado(const QString& usuario, int pendentes)
{
    const QString programa = QCoreApplication::applicationName();
    // An empty user wins over the count. Otherwise 1 takes the singular and 0 the plural, as in 0
    // documentos pendentes.
    if (usuario.isEmpty())
        FToolTip = QCoreApplication::translate("TTrayIcon", "%1: ninguém conectado").arg(programa);
    else if (pendentes == 1)
        FToolTip
            = QCoreApplication::translate("TTrayIcon", "%1: %2, 1 documento pendente").arg(programa, usuario);
    else
        FToolTip = QCoreApplication::translate("TTrayIcon", "%1: %2, %3 documentos pendentes")
                       .arg(programa, usuario)
                       .arg(pendentes);
    actAtualizar->setEnabled(!usuario.isEmpty());
    if (FIcon)
        FIcon->setToolTip(FToolTip);
}

QAction* TTrayIcon::iniciarComSessao() const
{
    return actIniciarComSessao;
}

bool TTrayIcon::visible() const
{
    // Also false until the timer has made the icon.
    return FIcon && FIcon->isVisible();
}
