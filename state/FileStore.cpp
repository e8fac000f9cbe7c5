#include "FileStore.h"

#include "VexloError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    bool valid() const { return m_fd >= 0; }
    // Closes now, so that a failing close can be reported; answers errno or 0.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

constexpr const char* kCannotOpen = QT_TRANSLATE_NOOP("FileStore", "Cannot open file \"%1\". %2");

// what: a sentence marked for translation, "%1" the file and "%2" the system's reason.
QString failureText(const char* what, const QString& path, int error)
{
    return QCoreApplication::translate("FileStore", what).arg(path, reason(error));
}

[[noreturn]] void fail(const char* what, const QString& path, int error)
{
    throw VexloError(failureText(what, path, error));
}

void writeAll(const FileDescriptor& fd, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd.get(), data, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, errno);
        }
        data += put;
        left -= put;
    }
}

// Where the file really lives: the path itself, or the file that a link there leads to,
// so that a linked file is replaced and the link stays.
QByteArray resolvedPath(const QByteArray& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : path;
}

// A new file beside the target, removed again unless it was renamed into place.
class NewFile {
public:
    NewFile(const QByteArray& target, mode_t mode)
    {
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
        const QByteArray name = target.mid(slash + 1);
        for (int attempt = 0; attempt < 16 && !m_fd.valid(); ++attempt) {
            m_path = folder + '.' + name + '.'
                + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".new";
            m_fd.reset(::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (!m_fd.valid() && errno != EEXIST)
                break;
        }
        if (!m_fd.valid())
            m_error = errno;
    }
    ~NewFile()
    {
        if (!m_path.isEmpty() && !m_renamed && m_error == 0)
            ::unlink(m_path.constData());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int error() const { return m_error; }
    FileDescriptor& fd() { return m_fd; }
    // Answers errno, or 0 once the new file has taken the target's place.
    int renameTo(const QByteArray& target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    FileDescriptor m_fd { -1 };
    QByteArray m_path;
    int m_error = 0;
    bool m_renamed = false;
};

// Answers 0 when this account may write the file, else why not. A file with no write permission
// for anyone is protected from every account, root included (whom the kernel would let write
// it): that is how an administrator pins a file.
int writeProtection(const QByteArray& path, const struct stat& info)
{
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

// The folder refuses new names, while the file in it may still be writable.
bool folderRefuses(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY;
}

void flushAndClose(FileDescriptor& fd, const QString& path)
{
    if (::fsync(fd.get()) != 0)
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, errno);
    if (const int error = fd.close())
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, error);
}

// The last resort, for a folder where only the file itself may be written: over the former
// bytes, then cut to length, so that no space is given up before the new bytes are down.
void rewriteInPlace(const QByteArray& target, const QByteArray& bytes, const QString& path, mode_t mode)
{
    FileDescriptor fd(::open(target.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
    if (!fd.valid())
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, errno);
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, errno);
    writeAll(fd, bytes, path);
    if (!S_ISREG(info.st_mode)) {
        if (const int error = fd.close())
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, error);
        return;
    }
    if (::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot write file \"%1\". %2"), path, errno);
    flushAndClose(fd, path);
}

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxSize)
{
    // O_NONBLOCK keeps a FIFO in its place from hanging the caller; regular files ignore it.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(kCannotOpen, path, errno);
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        fail(kCannotOpen, path, errno);
    if (S_ISDIR(info.st_mode))
        fail(kCannotOpen, path, EISDIR);
    const auto tooLarge
        = [&path](qint64 size) { throw FileTooLarge(failureText(kCannotOpen, path, EFBIG), size); };
    if (S_ISREG(info.st_mode) && info.st_size > maxSize)
        tooLarge(info.st_size);

    // Bounded also while reading: a file that grows meanwhile, or a device with no end.
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot read file \"%1\". %2"), path, errno);
        }
        if (got > maxSize - bytes.size())
            tooLarge(qint64(bytes.size()) + got);
        bytes.append(buffer, got);
    }
    return bytes;
}

void replaceFile(
    const QString& path, const QByteArray& bytes, mode_t newFileMode, ProtectedFile protectedFile)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat former { };
    const bool exists = ::stat(native.constData(), &former) == 0;
    if (!exists && errno != ENOENT)
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, errno);
    if (exists && S_ISDIR(former.st_mode))
        fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, EISDIR);
    struct stat link { };
    const bool dangling = !exists && ::lstat(native.constData(), &link) == 0;
    // A device or a link to nowhere has no former content to keep.
    if ((exists && !S_ISREG(former.st_mode)) || dangling) {
        rewriteInPlace(native, bytes, path, newFileMode);
        return;
    }

    if (exists && protectedFile == ProtectedFile::Refuse) {
        if (const int error = writeProtection(native, former))
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, error);
    }

    const QByteArray target = exists ? resolvedPath(native) : native;
    NewFile next(target, newFileMode);
    if (next.error() != 0) {
        if (!folderRefuses(next.error()))
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, next.error());
        rewriteInPlace(target, bytes, path, newFileMode);
        return;
    }
    if (exists) {
        // The new file keeps the former one's access rights and, where allowed (the administrator's
        // tool run as root), its owner; a user's own file needs no change of owner.
        ::fchmod(next.fd().get(), former.st_mode & 07777);
        [[maybe_unused]] const bool ownerKept = ::fchown(next.fd().get(), former.st_uid, former.st_gid) == 0;
    }
    writeAll(next.fd(), bytes, path);
    flushAndClose(next.fd(), path);
    if (const int error = next.renameTo(target)) {
        if (!folderRefuses(error))
            fail(QT_TRANSLATE_NOOP("FileStore", "Cannot create file \"%1\". %2"), path, error);
        rewriteInPlace(target, bytes, path, newFileMode);
        return;
    }
    // The rename itself reaches the disk with the folder.
    const qsizetype slash = target.lastIndexOf('/');
    FileDescriptor folder(
        ::open(slash <= 0 ? "/" : target.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}
