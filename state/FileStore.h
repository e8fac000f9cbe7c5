#pragma once

#include "VexloError.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <optional>
#include <sys/types.h>

// The small files the program keeps (settings, journal), read and replaced whole. Failures
// throw VexloError: "Cannot open file "PATH". REASON" (open, read, create, write).

// A file longer than the reader's bound: it fails as one that cannot be read, "Cannot open file
// "PATH". File too large", and tells its size for the log.
class FileTooLarge : public VexloError {
public:
    FileTooLarge(const QString& message, qint64 size)
        : VexloError(message)
        , m_size(size)
    {
    }
    // The file's size, or the bytes read before giving up on one that grows or has no end.
    qint64 size() const { return m_size; }

private:
    qint64 m_size;
};

// The whole file, or none when there is no file at the path. A file of more than maxSize bytes
// is not read: it throws FileTooLarge.
std::optional<QByteArray> readWholeFile(
    const QString& path, qint64 maxSize = std::numeric_limits<qint64>::max());

// What a save does with a file that this account may not write.
enum class ProtectedFile {
    Replace, // the folder decides: a file made read-only is replaced all the same
    Refuse, // "Cannot create file": a file without write permission keeps its content
};

// The new content goes into a file beside the target and takes its place only once it is on
// the disk, so a crash or a failed write leaves the former content. A link is followed and
// stays; a replaced file keeps its access rights, a new one gets newFileMode (less the umask).
// Where the folder refuses new names, the file is rewritten in place.
// With ProtectedFile::Refuse, a file that has no write permission at all (which holds for root
// too) or that this account may not write is left as it is.
void replaceFile(const QString& path, const QByteArray& bytes, mode_t newFileMode = 0666,
    ProtectedFile protectedFile = ProtectedFile::Replace);
