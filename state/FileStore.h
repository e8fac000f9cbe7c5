#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// The small files the program keeps (settings, journal), read and replaced whole. Failures
// throw VexloError: "Cannot open file "PATH". REASON" (open, read, create, write).

// The whole file, or none when there is no file at the path.
std::optional<QByteArray> readWholeFile(const QString& path);

// The new content goes into a file beside the target and takes its place only once it is on
// the disk, so a crash or a failed write leaves the former content. A link is followed and
// stays; a replaced file keeps its access rights, a new one gets newFileMode (less the umask).
// Where the folder refuses new names, the file is rewritten in place.
void replaceFile(const QString& path, const QByteArray& bytes, mode_t newFileMode = 0666);
