#include "FileLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int TFileLock::open(const QString& path, mode_t createMode)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO in the file's place must not hang the program. Opened for writing
    // where allowed (NFS locks only such files), else for reading, which is enough elsewhere.
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(native.constData(), flags | O_RDWR);
    if (fd < 0 && errno == ENOENT && createMode != 0)
        fd = ::open(native.constData(), flags | O_RDWR | O_CREAT, createMode);
    if (fd < 0 && errno != ENOENT)
        fd = ::open(native.constData(), flags | O_RDONLY);
    return fd;
}

TFileLock::TFileLock(const QString& path, Mode mode, mode_t createMode)
{
    const int fd = open(path, createMode);
    if (fd < 0)
        return;
    int result;
    do
        result = ::flock(fd, mode == Exclusive ? LOCK_EX : LOCK_SH);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

std::unique_ptr<TFileLock> TFileLock::TryExclusive(const QString& path, mode_t createMode)
{
    std::unique_ptr<TFileLock> lock(new TFileLock);
    const int fd = open(path, createMode);
    if (fd < 0)
        return lock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    lock->m_fd = fd;
    return lock;
}

TFileLock::~TFileLock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
