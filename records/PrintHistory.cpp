/*
 * Writes prints, and later notes about them, as compact JSON lines at the end of a history file
 * shared between processes. Append turns an entry into its line and passes it to AppendLine, which
 * also takes lines made elsewhere, such as those of DesfechoLine. AppendLine works in a fixed
 * order: folder, lock, size check, rotation, write, sync. Each failure comes back as a message,
 * and an empty string means the line is on disk.
 */
#include "PrintHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OwnerOnly = 0600;

// Owns one descriptor and closes it at the end of its scope, so the early returns in AppendLine
// leak nothing. It cannot be copied, since two owners would close the same number twice, the
// second time perhaps after it was reused. A negative value means it holds none.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Reads errno, so it must be called before another system call can replace the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

int openOwnerOnly(const QByteArray& path, int flags)
{
    int fd;
    do
        fd = ::open(path.constData(), flags | O_CREAT | O_CLOEXEC, OwnerOnly);
    while (fd < 0 && errno == EINTR);
    // A file made earlier with wider rights is narrowed.
    struct stat st { };
    // Only the file's owner may change its mode, hence the check on the user. When open failed,
    // fstat is skipped and errno still holds open's reason for the caller.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0777) != OwnerOnly && st.st_uid == ::geteuid())
        ::fchmod(fd, OwnerOnly);
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the next one starts where it stopped.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString timeText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    // Local time with its offset: what the sheet's {data} shows, and still a single instant.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

TPrintHistory::TPrintHistory(QString filePath, qint64 maxBytes, int keep)
    : FFilePath(std::move(filePath))
    , FMaxBytes(maxBytes)
    , FKeep(keep)
{
}

QByteArray TPrintHistory::Line(const TImpressaoHistorico& e)
{
    QJsonObject line {
        { QStringLiteral("id"), e.id },
        { QStringLiteral("impressa_em"), timeText(e.impressaEm) },
        { QStringLiteral("usuario"), e.usuario },
        { QStringLiteral("email"), e.email },
        { QStringLiteral("id_doc_ctrl_usr"), e.idDocCtrlUsr },
        { QStringLiteral("doc_id"), e.docId },
        { QStringLiteral("documento"), e.documento },
        { QStringLiteral("paginas"), e.paginas },
        { QStringLiteral("copias"), e.copias },
        { QStringLiteral("impressora"), e.impressora },
        { QStringLiteral("carimbo"), e.carimbo },
        { QStringLiteral("confirmada"), e.confirmada },
    };
    // The optional keys are left out when they have nothing to say, so a reader must take a
    // missing key as empty or 0.
    if (!e.qr.isEmpty())
        line.insert(QStringLiteral("qr"), e.qr);
    if (e.trabalho > 0)
        line.insert(QStringLiteral("trabalho"), e.trabalho);
    if (e.paginasSemAnotacoes > 0)
        line.insert(QStringLiteral("paginas_sem_anotacoes"), e.paginasSemAnotacoes);
    // Compact output has no line breaks, and one inside a text is escaped, so an entry stays on
    // one line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QByteArray TPrintHistory::DesfechoLine(
    const QString& id, const QString& desfecho, const QString& motivo, const QDateTime& em)
{
    // The "evento" key tells this line from a print's own, which carries the same id but no such
    // key.
    const QJsonObject line { { QStringLiteral("id"), id },
        { QStringLiteral("evento"), QStringLiteral("desfecho") }, { QStringLiteral("desfecho"), desfecho },
        { QStringLiteral("motivo"), motivo }, { QStringLiteral("em"), timeText(em) } };
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QString TPrintHistory::Append(const TImpressaoHistorico& entry) const
{
    return AppendLine(Line(entry));
}

QString TPrintHistory::AppendLine(const QByteArray& jsonLine) const
{
    const auto failed = [&](const QString& why) {
        return QCoreApplication::translate("TPrintHistory", "The print history \"%1\" cannot be written: %2.")
            .arg(FFilePath, why);
    };
    const QString folder = QFileInfo(FFilePath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return failed(QCoreApplication::translate("TPrintHistory", "its folder cannot be made"));
        // Only a folder made here is narrowed; one that already existed keeps its rights.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QByteArray path = QFile::encodeName(FFilePath);
    // The lock sits on a file of its own because rotation renames the history: a lock on the
    // renamed file would not hold back a process that opens the new one. It is released when this
    // descriptor closes on return.
    const Fd lock(openOwnerOnly(path + ".lock", O_RDWR));
    if (lock.get() < 0)
        return failed(systemError());
    int locked;
    do
        locked = ::flock(lock.get(), LOCK_EX);
    while (locked < 0 && errno == EINTR);
    if (locked < 0)
        return failed(systemError());

    const QByteArray line = jsonLine + '\n';
    Fd file(openOwnerOnly(path, O_WRONLY | O_APPEND));
    if (file.get() < 0)
        return failed(systemError());
    struct stat st { };
    if (::fstat(file.get(), &st) != 0)
        return failed(systemError());
    // With a limit of 100 bytes and 90 in the file, a line of 10 still fits and one of 11 rotates
    // first. An empty file is never rotated, so a line longer than the limit is still written.
    if (st.st_size > 0 && st.st_size + line.size() > FMaxBytes) {
        file.reset();
        const auto numbered = [&](int n) { return path + '.' + QByteArray::number(n); };
        if (FKeep <= 0) {
            ::unlink(path.constData());
        } else {
            ::unlink(numbered(FKeep).constData());
            // Goes from the highest number down so that no file lands on one still to be moved.
            // With FKeep at 3, .3 is removed, .2 becomes .3, .1 becomes .2, and the current file
            // then becomes .1. Gaps in the numbers only make a rename fail, which is ignored.
            for (int n = FKeep - 1; n >= 1; --n)
                ::rename(numbered(n).constData(), numbered(n + 1).constData());
            if (::rename(path.constData(), numbered(1).constData()) != 0)
                return failed(systemError());
        }
        // Opened again by path, since the earlier descriptor belonged to the file now renamed or
        // removed.
        file.reset(openOwnerOnly(path, O_WRONLY | O_APPEND));
        if (file.get() < 0)
            return failed(systemError());
    }
    // One write of the whole line under the lock; on disk before the print is reported done. A
    // line cut short (a full disk) is taken back, so the next one does not run into it.
    const off_t before = ::lseek(file.get(), 0, SEEK_END);
    if (!writeAll(file.get(), line) || ::fdatasync(file.get()) != 0) {
        // Taken before ftruncate, which could overwrite errno.
        const QString why = systemError();
        // The write's own error is the one to report, whether or not this succeeds.
        [[maybe_unused]] const bool takenBack = before >= 0 && ::ftruncate(file.get(), before) == 0;
        return failed(why);
    }
    return QString();
}
