/*
 * Wraps a SQLite connection and its prepared statements so that destructors release them. SqliteDb
 * opens the connection and runs plain SQL, while SqliteStmt compiles one statement and is then
 * bound, stepped and read by column. reset makes the same statement ready for another round.
 */
#include "Sqlite.h"

SqliteDb::~SqliteDb()
{
    // Every statement is owned by a SqliteStmt that is gone by now, so close_v2 frees at once.
    sqlite3_close_v2(m_db);
}

bool SqliteDb::open(const std::string& path, int flags, std::string& error)
{
    // Closing a null handle does nothing, so this serves a first open as well as a reopening.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. Its message has to be copied
        // before the handle is closed.
        error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // Waits up to five seconds for another connection's lock before a call gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

bool SqliteDb::exec(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : lastError();
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string SqliteDb::lastError() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

SqliteStmt::SqliteStmt(sqlite3* db, std::string_view sql)
{
    const char* tail = nullptr;
    m_prepareResult = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, &tail);
    // m_tail is a view into the caller's text, which must outlive it. For "SELECT 1; SELECT 2" the
    // offset is 9 and the tail " SELECT 2".
    if (m_prepareResult == SQLITE_OK && tail)
        m_tail = sql.substr(static_cast<size_t>(tail - sql.data()));
}

SqliteStmt::~SqliteStmt()
{
    sqlite3_finalize(m_stmt);
}

SqliteStmt& SqliteStmt::bind(int index, int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqliteStmt& SqliteStmt::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may go away before
    // step. Parameter indexes start at 1.
    sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

SqliteStmt& SqliteStmt::bindBlob(int index, const void* data, int size)
{
    sqlite3_bind_blob(m_stmt, index, data, size, SQLITE_TRANSIENT);
    return *this;
}

SqliteStmt& SqliteStmt::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

void SqliteStmt::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bound values; without this a parameter left unbound next time would
    // reuse the old one.
    sqlite3_clear_bindings(m_stmt);
}

std::string SqliteStmt::textAt(int col) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    // The length is asked for after the text, because fetching may convert the value. NULL reads
    // as an empty string; isNull tells them apart.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::string SqliteStmt::blobAt(int col) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
    return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}
