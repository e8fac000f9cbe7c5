#include "SingleInstance.h"

#include "Log.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray kPedido = QByteArrayLiteral("show\n");
const QByteArray kResposta = QByteArrayLiteral("ok\n");
// A start that connects waits no longer than this for the answer, and a connection that says
// nothing is dropped after twice as long.
constexpr int kEsperaMs = 1500;

// The runtime folder is the user's own by contract; it is checked all the same, since a socket
// there is what another start trusts.
bool folderIsUsersOwn(const QString& folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool peerIsThisUser(qintptr descriptor)
{
    struct ucred cred = {};
    socklen_t size = sizeof cred;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0
        && cred.uid == ::geteuid();
}

// The desktop session as the display the program would open; kept to characters a file name
// takes as they are.
QString sessionKey()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("nodisplay");
    QString key;
    for (const QChar c : display.left(40))
        key += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.' ? c : QChar(u'_');
    return key;
}

} // namespace

TSingleInstance::TSingleInstance(QObject* parent)
    : QObject(parent)
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::serverPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !folderIsUsersOwn(folder)) {
        qCWarning(lcDesktop).noquote() << "the runtime folder" << folder
                                       << "is not this user's own; a second start opens a second window";
        return QString();
    }
    const QString path
        = folder + QStringLiteral("/vexloged-printer.%1.%2").arg(::geteuid()).arg(sessionKey());
    if (QFile::encodeName(path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        qCWarning(lcDesktop).noquote()
            << "the runtime folder" << folder
            << "is too long a path for a socket; a second start opens a second window";
        return QString();
    }
    return path;
}

TSingleInstance::Outcome TSingleInstance::start()
{
    const QString path = serverPath();
    if (path.isEmpty())
        return Outcome::Alone;
    // Two starts at once: one looks and listens while the other waits, then finds it. A lock
    // left by a program that died is taken over by QLockFile.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kEsperaMs * 2)) {
        qCWarning(lcDesktop).noquote()
            << "could not lock" << path + QStringLiteral(".lock") << "; a second start opens a second window";
        return Outcome::Alone;
    }
    if (handOver(path))
        return Outcome::HandedOver;

    // Nobody answers there: what is left is the socket of a program that died.
    QLocalServer::removeServer(path);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(path)) {
        qCWarning(lcDesktop).noquote() << "cannot listen on" << path << ":" << FServer->errorString()
                                       << "; a second start opens a second window";
        delete std::exchange(FServer, nullptr);
        return Outcome::Alone;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection())
            answer(socket);
    });
    return Outcome::First;
}

bool TSingleInstance::handOver(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kEsperaMs))
        return false;
    if (!peerIsThisUser(socket.socketDescriptor())) {
        qCWarning(lcDesktop).noquote()
            << "the program listening on" << path << "is another user's; not asked";
        return false;
    }
    socket.write(kPedido);
    socket.waitForBytesWritten(kEsperaMs);
    // It is there: a program busy for longer than the wait still shows its window when it can.
    if (!socket.waitForReadyRead(kEsperaMs) || socket.readLine(kResposta.size() + 1) != kResposta)
        qCWarning(lcDesktop) << "the program already running did not answer; it shows its window when it can";
    return true;
}

void TSingleInstance::answer(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QTimer::singleShot(kEsperaMs * 2, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kPedido.size())
                socket->abort();
            return;
        }
        if (socket->readLine(kPedido.size() + 1) != kPedido) {
            socket->abort();
            return;
        }
        socket->write(kResposta);
        socket->disconnectFromServer();
        qCInfo(lcDesktop) << "another start asked for the window";
        emit showRequested();
    });
}
