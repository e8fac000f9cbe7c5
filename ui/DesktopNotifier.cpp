/*
 * Sends notices to the desktop's notification service over D-Bus without blocking. The first
 * notice waits in a queue while the service is asked for its capabilities; once they are known,
 * the queue and later notices go straight to send(). The id in each reply links the service's
 * later signals to the notice's key and group. A failed send forgets the capabilities, so the next
 * notice asks again.
 */
#include "DesktopNotifier.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// What the desktop finds the program's entry and icon under when the application names none.
const QString kDesktopEntry = QStringLiteral("vexloged-printer");

QString desktopEntry()
{
    const QString name = QGuiApplication::desktopFileName();
    return name.isEmpty() ? kDesktopEntry : name;
}

} // namespace

TDesktopNotifier::TDesktopNotifier(QObject* parent)
    : TDesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , FBus(bus)
{
}

void TDesktopNotifier::notify(const Aviso& aviso)
{
    if (!FEnabled)
        return;
    if (!FBus.isConnected()) {
        unreachable(QStringLiteral("no session bus"));
        emit failed();
        return;
    }
    // Connected on the first notice that finds a bus, and tried again on the next one if either
    // connection fails.
    if (!FSignalsConnected) {
        // Any sender: naming the service would make Qt look its owner up while we wait. Only
        // the ids this program got back are acted on.
        FSignalsConnected = FBus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)))
            && FBus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    }
    // Tests whether the answer is known, not whether it is yes: a service without markup also
    // takes this path.
    if (FMarkup) {
        send(aviso);
        return;
    }
    FWaiting.append(aviso);
    askCapabilities();
}

// Whether the service reads markup in the text decides how the text is escaped.
void TDesktopNotifier::askCapabilities()
{
    // Notices that arrive while the question is out only join the queue, and the one answer serves
    // them all.
    if (FAsking)
        return;
    FAsking = true;
    const QDBusMessage message
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        FAsking = false;
        const QDBusPendingReply<QStringList> reply = *call;
        // The queue is emptied before any signal goes out, so a notice added by a slot of failed()
        // starts a new round instead of changing the list being walked.
        const QList<Aviso> waiting = std::exchange(FWaiting, {});
        if (reply.isError()) {
            unreachable(reply.error().name());
            // One failed() for each notice dropped, as when a single send fails.
            for (qsizetype i = 0; i < waiting.size(); ++i)
                emit failed();
            return;
        }
        FMarkup = reply.value().contains(QStringLiteral("body-markup"));
        for (const Aviso& aviso : waiting)
            send(aviso);
    });
}

void TDesktopNotifier::send(const Aviso& aviso)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry());
    // The specification gives urgency the type byte, hence uchar and not int.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(aviso.urgencia)));
    const QStringList actions
        = { kDefaultAction, QCoreApplication::translate("TDesktopNotifier", "Mostrar") };
    // With markup "a < b" goes out as "a &lt; b" and is shown as written; without it, escaping
    // would show the entity itself.
    const QString texto = FMarkup.value_or(false) ? aviso.texto.toHtmlEscaped() : aviso.texto;
    // An id of 0 asks for a new notice; another id replaces the one that has it.
    const uint substitui = aviso.grupo.isEmpty() ? 0u : FGrupos.value(aviso.grupo, 0u);

    QDBusMessage message
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments must keep the order and types of Notify; the final -1 leaves the display time
    // to the service.
    message << QCoreApplication::applicationName() << substitui << desktopEntry() << aviso.titulo << texto
            << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(message, kTimeoutMs), this);
    // Key and group are copied into the handler, since the caller's notice may be gone when the
    // reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, chave = aviso.chave, grupo = aviso.grupo](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isError()) {
                // The service went away: its capabilities are asked again next time.
                FMarkup.reset();
                unreachable(reply.error().name());
                emit failed();
                return;
            }
            // A delivery ends the silence, so a later outage is logged again.
            FLoggedMissing = false;
            const uint id = reply.value();
            FChaves.insert(id, chave);
            if (!grupo.isEmpty())
                FGrupos.insert(grupo, id);
            emit delivered(id);
        });
}

// Said once until a notice gets through again; a desktop without the service loses nothing else.
void TDesktopNotifier::unreachable(const QString& what)
{
    if (FLoggedMissing)
        return;
    FLoggedMissing = true;
    qCWarning(lcDesktop).noquote() << "desktop notifications are not shown: no notification service on the "
                                      "session bus ("
                                   << what << ")";
}

void TDesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    // Other programs' notices raise the same signals; an id not found here is not ours and is
    // ignored.
    const auto found = FChaves.constFind(id);
    if (found == FChaves.constEnd() || action != kDefaultAction)
        return;
    emit activated(found.value());
}

void TDesktopNotifier::onNotificationClosed(uint id, uint)
{
    // Forgets the closed notice under both lookups, so that a later notice of its group asks for a
    // new one and not for a replacement of an id that is gone.
    FChaves.remove(id);
    for (auto it = FGrupos.begin(); it != FGrupos.end();) {
        if (it.value() == id)
            it = FGrupos.erase(it);
        else
            ++it;
    }
}
