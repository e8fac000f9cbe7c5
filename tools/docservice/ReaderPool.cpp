/*
 * Lends out SQLite connections, one borrower at a time, and opens them lazily. acquire takes a
 * free reader, opens another or waits; the Lease it returns gives the reader back through giveBack
 * when it is destroyed. m_mutex covers the free list and the count of opened readers, and
 * m_returned wakes a waiter.
 */
#include "ReaderPool.h"

#include "RuleFunction.h"

ReaderPool::Lease::Lease(ReaderPool& pool, std::unique_ptr<Reader> reader)
    : m_pool(pool)
    , m_reader(std::move(reader))
{
}

ReaderPool::Lease::~Lease()
{
    // An empty lease has nothing to return and leaves the pool untouched.
    if (m_reader)
        m_pool.giveBack(std::move(m_reader));
}

ReaderPool::ReaderPool(size_t maxReaders)
    : m_maxReaders(maxReaders)
{
}

std::unique_ptr<ReaderPool::Reader> ReaderPool::openReader(std::string& error) const
{
    auto reader = std::make_unique<Reader>();
    // SQLite's own connection mutex is left out, which relies on each reader being used by one
    // thread at a time.
    if (!reader->db.open(m_dbPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error)) {
        error = "cannot open the database " + m_dbPath + " for reading: " + error;
        return nullptr;
    }
    sqlite3* db = reader->db.get();
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, kMaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (!reader->db.exec("pragma query_only = on;", error)) {
        error = "cannot prepare the query connection: " + error;
        return nullptr;
    }
    // SQLite keeps the guard's address. Readers live on the heap and only their unique_ptr moves,
    // so the address stays valid as they change hands.
    if (!registerRuleFunction(db, &reader->guard)) {
        error = "cannot register get_regra_usuario: " + reader->db.lastError();
        return nullptr;
    }
    reader->guard.install(db);
    return reader;
}

bool ReaderPool::open(const std::string& dbPath, std::string& error)
{
    // Written without the lock and read by later openings, so open must finish before other
    // threads call acquire.
    m_dbPath = dbPath;
    auto first = openReader(error);
    if (!first)
        return false;
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(first));
    m_opened = 1;
    return true;
}

ReaderPool::Lease ReaderPool::acquire(std::chrono::steady_clock::time_point deadline, std::string& error)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_free.empty()) {
            auto reader = std::move(m_free.back());
            m_free.pop_back();
            return Lease(*this, std::move(reader));
        }
        if (m_opened < m_maxReaders) {
            // The place is claimed under the lock and the database is opened outside it: other
            // threads can go on meanwhile, yet cannot push the count over the maximum. A failed
            // opening gives the place back.
            ++m_opened;
            lock.unlock();
            auto reader = openReader(error);
            if (!reader) {
                std::lock_guard relock(m_mutex);
                --m_opened;
            }
            return Lease(*this, std::move(reader));
        }
        // The free list is looked at once more after a timeout, so a reader returned at the last
        // moment is still used. Other wake-ups just go round the loop.
        if (m_returned.wait_until(lock, deadline) == std::cv_status::timeout && m_free.empty()) {
            error = "every query connection is busy";
            return Lease(*this, nullptr);
        }
    }
}

void ReaderPool::giveBack(std::unique_ptr<Reader> reader)
{
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(reader));
    }
    // One returned reader can serve one waiter; notifying after the unlock spares that waiter from
    // blocking on the mutex.
    m_returned.notify_one();
}
