#pragma once

#include <QFile>
#include <memory>

// A temporary file that only this account can read (0600) and that has no name in any folder:
// made with O_TMPFILE where the file system knows it, otherwise named and unlinked at once. It
// is gone when the returned file is closed, and also when the program dies. Kept in the temp
// folder (TMPDIR), which is on disk where the session's runtime folder is memory. Open for
// reading and writing; null when no such file can be made.
std::unique_ptr<QFile> OpenPrivateTempFile();
