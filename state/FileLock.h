#pragma once

#include <QString>
#include <memory>
#include <sys/types.h>

// An advisory lock (flock) on a file, held until destroyed. Processes of the program that
// change the same file take it around the change, so none works on a copy another is replacing.
// flock by hand: QLockFile has no shared mode and locks a file of its own beside the one it guards.
class TFileLock {
public:
    enum Mode { Shared, Exclusive };

    // Waits for the lock on the file at path. With a createMode the file is made (empty) when
    // missing; without one, or where it cannot be opened, nothing is locked (see held()).
    TFileLock(const QString& path, Mode mode, mode_t createMode = 0);
    // The same without waiting: null while another process holds the lock.
    static std::unique_ptr<TFileLock> TryExclusive(const QString& path, mode_t createMode = 0);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    TFileLock() = default;
    static int open(const QString& path, mode_t createMode);

    int m_fd = -1;
};
