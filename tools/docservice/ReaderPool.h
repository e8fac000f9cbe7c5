#pragma once

#include "QueryGuard.h"
#include "Sqlite.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Read-only connections for the generic queries, each under its own QueryGuard and SQLite's
// limits, opened as queries need them up to a maximum. Over a database in WAL mode the
// readers never wait for each other nor for a writer.
class ReaderPool {
public:
    // The largest string or blob a query may make, and the most columns it may have: together
    // they bound the memory of one result row.
    static constexpr int kMaxValueBytes = 64 * 1024;
    static constexpr int kMaxColumns = 64;

    struct Reader {
        // Declared before db: the rule function on db points at it until db closes.
        QueryGuard guard;
        SqliteDb db;
    };

    // Returns its reader to the pool when destroyed.
    class Lease {
    public:
        Lease(ReaderPool& pool, std::unique_ptr<Reader> reader);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Reader* operator->() const { return m_reader.get(); }
        explicit operator bool() const { return m_reader != nullptr; }

    private:
        ReaderPool& m_pool;
        std::unique_ptr<Reader> m_reader;
    };

    explicit ReaderPool(size_t maxReaders);
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // Opens the first reader, so that a database that cannot be read is reported at start.
    bool open(const std::string& dbPath, std::string& error);
    // A free reader, a new one while there are fewer than the maximum, or an empty lease when
    // none is free by the deadline or a new one cannot be opened.
    Lease acquire(std::chrono::steady_clock::time_point deadline, std::string& error);

private:
    std::unique_ptr<Reader> openReader(std::string& error) const;
    void giveBack(std::unique_ptr<Reader> reader);

    const size_t m_maxReaders;
    std::string m_dbPath;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Reader>> m_free;
    size_t m_opened = 0;
};
