#pragma once

#include "ReaderPool.h"
#include "Sqlite.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The service's database (in WAL mode) and storage folder. One writable connection for sign-in,
// tokens and print counts, used in short transactions one at a time; a pool of read-only
// connections under QueryGuard for the generic queries, which run side by side.
class DocStore {
public:
    struct User {
        int64_t id = 0;
        std::string name;
        std::string email;
        std::string avatarUrl;
        bool adm = false;
    };
    struct Session {
        int64_t user = 0;
        int64_t company = 0;
    };
    enum class QueryOutcome { Rows, Refused, Failed, Busy };
    enum class PrintOutcome { Counted, NotFound, Failed };

    DocStore() = default;
    DocStore(const DocStore&) = delete;
    DocStore& operator=(const DocStore&) = delete;

    // Creates the folder, the database and its tables when missing.
    bool open(const std::filesystem::path& dataDir, std::string& error);
    // Seeds the demo company when the database has no users yet.
    bool seedDemoIfEmpty(std::string& error);
    const std::filesystem::path& storageRoot() const { return m_storage; }

    // The user with these credentials who belongs to the company; nothing otherwise.
    std::optional<User> signIn(std::string_view email, std::string_view password, int64_t company);
    // A new bearer token valid for ttlSeconds; empty when it could not be made.
    std::string issueToken(int64_t user, int64_t company, int64_t ttlSeconds);
    std::optional<Session> checkToken(std::string_view token);

    // Runs "select FIELDS from ENTITY where WHERE" read-only; Rows fills json with an array.
    // Refused: the query breaks the rules of the guard, is not one plain select, runs longer than
    // kMaxQuerySeconds or makes more than kMaxResultBytes. Busy: no query connection came free.
    QueryOutcome runGenericQuery(std::string_view entity, std::string_view fields, std::string_view where,
        std::string& json, std::string& error);

    // Adds one print to the control record of the session's user and company, in a transaction.
    PrintOutcome addPrint(
        int64_t idDocCtrlUsr, const Session& session, int64_t& newCount, std::string& error);

    // What the public page of a document shows: its description and date, and how many control
    // records of the company still name it.
    struct DocumentPage {
        std::string description;
        std::string date;
        int64_t controlRecords = 0;
    };
    enum class PageOutcome { Found, NotFound, Failed };
    PageOutcome documentPage(int64_t docId, int64_t company, DocumentPage& page, std::string& error);

    static constexpr size_t kMaxResultBytes = 32 * 1024 * 1024;
    static constexpr int kMaxQuerySeconds = 10;
    static constexpr size_t kMaxReaders = 32;

private:
    std::mutex m_mutex;
    std::filesystem::path m_storage;
    SqliteDb m_rw;
    ReaderPool m_readers { kMaxReaders };
};
