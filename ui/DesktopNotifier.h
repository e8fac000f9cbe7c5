#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// Tells the user things through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Every call goes out asynchronously with a
// short time-out, so a missing or hung service never holds the GUI thread; a missing one is
// logged once. GUI thread only.
class TDesktopNotifier : public QObject {
    Q_OBJECT

public:
    enum class Urgencia : uchar { Baixa = 0, Normal = 1, Critica = 2 };

    struct Aviso {
        QString titulo;
        // Plain text; markup is escaped where the service reads markup.
        QString texto;
        Urgencia urgencia = Urgencia::Normal;
        // Given back by activated() when the user activates the notification.
        QString chave;
        // A later notice of the same group replaces the one on show; empty: none replaced.
        QString grupo;
    };

    // On the session bus.
    explicit TDesktopNotifier(QObject* parent = nullptr);
    TDesktopNotifier(const QDBusConnection& bus, QObject* parent);

    void setEnabled(bool enabled) { FEnabled = enabled; }
    bool enabled() const { return FEnabled; }

    // Returns at once; the notice is dropped when the service cannot be reached.
    void notify(const Aviso& aviso);

    static constexpr int kTimeoutMs = 3000;

signals:
    // The user activated a notice (its default action).
    void activated(const QString& chave);
    // The service took the notice (tests and the log follow this).
    void delivered(uint id);
    // The notice could not be delivered.
    void failed();

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilities();
    void send(const Aviso& aviso);
    void unreachable(const QString& what);

    QDBusConnection FBus;
    bool FEnabled = true;
    bool FSignalsConnected = false;
    bool FLoggedMissing = false;
    // Unknown until the service answered GetCapabilities; notices wait for it meanwhile.
    std::optional<bool> FMarkup;
    bool FAsking = false;
    QList<Aviso> FWaiting;
    QHash<uint, QString> FChaves;
    QHash<QString, uint> FGrupos;
};
