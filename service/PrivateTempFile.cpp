/*
 * Gets a raw descriptor for a file that is unnamed from birth or unlinked right after creation,
 * then hands it to a QFile that owns it.
 */
#include "PrivateTempFile.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int anonymousFile(const QByteArray& folder)
{
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (unnamed >= 0)
        return unnamed;
    // Only a file system without unnamed files goes on to the named way.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
#endif
    // mkostemp overwrites the six X's in this buffer with the name it chose, which the unlink
    // below needs.
    QByteArray pattern = folder + "/vexloged-XXXXXX";
    // mkstemp makes the file 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.constData());
    return fd;
}

}

std::unique_ptr<QFile> OpenPrivateTempFile()
{
    const int fd = anonymousFile(QFile::encodeName(QDir::tempPath()));
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    // From success on, closing or destroying the QFile closes fd.
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}
