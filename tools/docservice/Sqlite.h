#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

// Owns one sqlite3 connection.
class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens the file with the given SQLITE_OPEN_* flags; on failure returns false and fills error.
    bool open(const std::string& path, int flags, std::string& error);
    sqlite3* get() const { return m_db; }
    // Runs statements without results; on failure returns false and fills error.
    bool exec(const char* sql, std::string& error);
    std::string lastError() const;

private:
    sqlite3* m_db = nullptr;
};

// Owns one prepared statement.
class SqliteStmt {
public:
    SqliteStmt() = default;
    SqliteStmt(sqlite3* db, std::string_view sql);
    ~SqliteStmt();
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    int prepareResult() const { return m_prepareResult; }
    // The text after the first statement, as SQLite left it.
    std::string_view tail() const { return m_tail; }

    SqliteStmt& bind(int index, int64_t value);
    SqliteStmt& bind(int index, std::string_view value);
    SqliteStmt& bindBlob(int index, const void* data, int size);
    SqliteStmt& bindNull(int index);
    int step() { return sqlite3_step(m_stmt); }
    void reset();

    int64_t int64At(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string textAt(int col) const;
    std::string blobAt(int col) const;
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_prepareResult = SQLITE_OK;
    std::string_view m_tail;
};
