/*
 * Keeps users, tokens, print counts and documents in one SQLite database and runs caller-written
 * selects on it. open() must succeed first, because it creates the tables that the other methods
 * use. Sign-in, token, print and page work share the writable connection and hold m_mutex while
 * they touch it; generic queries borrow a pooled reader and do not take that mutex. checkToken()
 * turns a token from issueToken() back into the Session that limits which records addPrint() may
 * change.
 */
#include "DocStore.h"

#include "DemoSeed.h"
#include "JsonWriter.h"
#include "RuleFunction.h"
#include "Secrets.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Runs at each open, so each statement has to tolerate existing tables. An existing table is left
// as it is: a column added here does not reach a database made earlier. The nocase collation on
// email makes both the unique rule and the lookup in signIn() ignore ASCII case.
const char* const kSchema = R"sql(
create table if not exists ged_empresas (
    id_empresa integer primary key,
    nome text not null
);
create table if not exists ged_usuarios (
    id integer primary key,
    email text not null unique collate nocase,
    name text not null,
    avatar_url text not null default '',
    adm integer not null default 0,
    senha_salt blob not null,
    senha_hash blob not null,
    senha_iteracoes integer not null
);
create table if not exists ged_tokens (
    token_hash blob primary key,
    usuario integer not null references ged_usuarios(id),
    id_empresa integer not null references ged_empresas(id_empresa),
    expira_em integer not null
);
create table if not exists ged_regras_impressao (
    id_regra_cad integer primary key,
    descricao text not null,
    qtde_impressao integer not null,
    permite_visualizar text not null,
    permite_sel_printer text not null
);
create table if not exists ged_empresas_usr (
    id_empresa integer not null references ged_empresas(id_empresa),
    usuario integer not null references ged_usuarios(id),
    id_regra_cad integer,
    primary key (id_empresa, usuario)
);
create table if not exists ged_categorias (
    cat_id integer primary key,
    cat_id_pai integer references ged_categorias(cat_id),
    cat_descricao text not null
);
create table if not exists ged_usuarios_cat (
    id_empresa integer not null,
    usuario integer not null,
    cat_id integer not null references ged_categorias(cat_id),
    id_regra_cad integer,
    primary key (id_empresa, usuario, cat_id)
);
create table if not exists ged_documentos (
    doc_id integer primary key,
    cat_id integer references ged_categorias(cat_id),
    doc_data text,
    assunto text,
    usuario integer
);
create table if not exists ged_imagens (
    img_id integer primary key,
    doc_id integer not null references ged_documentos(doc_id),
    img_tipo text,
    diretorio_arquivo text,
    nome_arquivo text,
    salvo_em_disco text,
    zip text
);
create table if not exists ged_doc_ctrl_usr (
    id_doc_ctrl_usr integer primary key,
    id_empresa integer not null,
    usuario integer not null,
    doc_id integer not null references ged_documentos(doc_id),
    qtde_acesso integer not null default 0,
    qtde_impressao integer not null default 0
);
)sql";

// Wall-clock time, because token expiry is stored in the database and must still mean the same
// after a restart. Query deadlines use the steady clock instead, which clock changes do not move.
int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Empty text counts as blank too. An SQL comment does not.
bool onlyBlanks(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return false;
    }
    return true;
}

struct Deadline {
    std::chrono::steady_clock::time_point until;
};

// SQLite calls this while a statement runs; a nonzero result makes the current step end with
// SQLITE_INTERRUPT.
int checkDeadline(void* data)
{
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(data)->until ? 1 : 0;
}

// Watches one query's deadline on its connection while it lives.
class ProgressHandler {
public:
    ProgressHandler(sqlite3* db, Deadline& deadline)
        : m_db(db)
    {
        // SQLite asks about every 1000 virtual machine instructions and keeps only the address of
        // the deadline, so the Deadline must outlive this object.
        sqlite3_progress_handler(m_db, 1000, &checkDeadline, &deadline);
    }
    // Removes the callback before the connection goes back to the pool; otherwise the next query
    // on it would read a Deadline that no longer exists.
    ~ProgressHandler() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

private:
    sqlite3* m_db;
};

void writeColumn(JsonWriter& writer, sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        writer.Int64(sqlite3_column_int64(stmt, col));
        break;
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(stmt, col);
        // JSON has no form for infinity, so such a value is written as null.
        if (std::isfinite(value))
            writer.Double(value);
        else
            writer.Null();
        break;
    }
    case SQLITE_NULL:
        writer.Null();
        break;
    // Text and blobs both end up here; a blob's bytes are written as text.
    default: {
        // The text is fetched before its length, since sqlite3_column_text may convert the value
        // and change the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        writeText(writer,
            text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
                 : std::string_view());
        break;
    }
    }
}

}

bool DocStore::open(const fs::path& dataDir, std::string& error)
{
    std::error_code ec;
    m_storage = dataDir / "storage";
    // Also creates dataDir itself, which the database file below needs. Folders that already exist
    // are no error.
    fs::create_directories(m_storage, ec);
    if (ec) {
        error = "cannot create the data folder " + m_storage.string() + ": " + ec.message();
        return false;
    }
    const std::string dbPath = (dataDir / "docservice.sqlite3").string();
    if (!m_rw.open(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, error)) {
        error = "cannot open the database " + dbPath + ": " + error;
        return false;
    }
    // WAL lets the query connections read while a print is counted, and each other.
    if (!m_rw.exec("pragma journal_mode = wal; pragma foreign_keys = on;", error)
        || !m_rw.exec(kSchema, error)) {
        error = "cannot create the tables in " + dbPath + ": " + error;
        return false;
    }
    // Opened last, so the readers find a file that is already in WAL mode and has its tables.
    if (!m_readers.open(dbPath, error))
        return false;
    return true;
}

bool DocStore::seedDemoIfEmpty(std::string& error)
{
    std::lock_guard lock(m_mutex);
    SqliteStmt count(m_rw.get(), "select count(*) from ged_usuarios");
    if (!count.ok() || count.step() != SQLITE_ROW) {
        error = m_rw.lastError();
        return false;
    }
    // A single user is enough to skip the seeding, so a restart does not add the demo data twice.
    if (count.int64At(0) > 0)
        return true;
    return seedDemoCompany(m_rw, m_storage, error);
}

// Reads the user and the stored hash under the lock, then checks the password without it. The join
// makes a user of another company look the same as an unknown e-mail: neither yields a row.
std::optional<DocStore::User> DocStore::signIn(
    std::string_view email, std::string_view password, int64_t company)
{
    std::optional<User> user;
    std::optional<Secrets::PasswordHash> stored;
    {
        std::lock_guard lock(m_mutex);
        SqliteStmt stmt(m_rw.get(),
            "select u.id, u.name, u.email, u.avatar_url, u.adm, u.senha_salt, u.senha_hash, "
            "u.senha_iteracoes "
            "from ged_usuarios u join ged_empresas_usr eu on eu.usuario = u.id and eu.id_empresa = ? "
            "where u.email = ?");
        if (!stmt.ok())
            return std::nullopt;
        stmt.bind(1, company).bind(2, email);
        if (stmt.step() == SQLITE_ROW) {
            // Filled before the password is checked, so user must not be returned until
            // verifyPassword() has passed.
            user = User { stmt.int64At(0), stmt.textAt(1), stmt.textAt(2), stmt.textAt(3),
                stmt.int64At(4) != 0 };
            stored
                = Secrets::PasswordHash { stmt.blobAt(5), stmt.blobAt(6), static_cast<int>(stmt.int64At(7)) };
        }
    }
    // The slow hash runs outside the lock, so sign-ins do not hold up the other requests.
    if (!stored) {
        // Spend the same work as for a known user, so timing does not tell which e-mails exist.
        Secrets::PasswordHash dummy;
        Secrets::hashPassword(password, dummy);
        return std::nullopt;
    }
    if (!Secrets::verifyPassword(password, *stored))
        return std::nullopt;
    return user;
}

// Stores only the digest, so the token itself exists nowhere but in the returned string. With
// ttlSeconds 28800, a token issued at second 1000 expires at 29800: checkToken() accepts it up to
// 29799, and from 29800 on the purge here may delete it.
std::string DocStore::issueToken(int64_t user, int64_t company, int64_t ttlSeconds)
{
    const std::string token = Secrets::newToken();
    if (token.empty())
        return {};
    const std::string digest = Secrets::tokenDigest(token);
    std::lock_guard lock(m_mutex);
    const int64_t now = nowSeconds();
    SqliteStmt purge(m_rw.get(), "delete from ged_tokens where expira_em <= ?");
    // A failed purge does not stop the sign-in; checkToken() compares the expiry itself, so
    // leftover rows grant nothing.
    if (purge.ok()) {
        purge.bind(1, now);
        purge.step();
    }
    SqliteStmt insert(m_rw.get(),
        "insert into ged_tokens (token_hash, usuario, id_empresa, expira_em) values (?, ?, ?, ?)");
    if (!insert.ok())
        return {};
    insert.bindBlob(1, digest.data(), static_cast<int>(digest.size()))
        .bind(2, user)
        .bind(3, company)
        .bind(4, now + ttlSeconds);
    if (insert.step() != SQLITE_DONE)
        return {};
    return token;
}

std::optional<DocStore::Session> DocStore::checkToken(std::string_view token)
{
    // Bounds the length before hashing, so an oversized token costs neither a digest nor the lock.
    if (token.empty() || token.size() > 256)
        return std::nullopt;
    const std::string digest = Secrets::tokenDigest(token);
    std::lock_guard lock(m_mutex);
    SqliteStmt stmt(
        m_rw.get(), "select usuario, id_empresa from ged_tokens where token_hash = ? and expira_em > ?");
    if (!stmt.ok())
        return std::nullopt;
    stmt.bindBlob(1, digest.data(), static_cast<int>(digest.size())).bind(2, nowSeconds());
    if (stmt.step() != SQLITE_ROW)
        return std::nullopt;
    return Session { stmt.int64At(0), stmt.int64At(1) };
}

// Joins the parts unchanged: fields "doc_id, assunto", entity "ged_documentos" and where "doc_id =
// 7" give "select doc_id, assunto from ged_documentos where doc_id = 7". The limits therefore come
// from the reader connection and the checks after preparing. json is set only for Rows.
DocStore::QueryOutcome DocStore::runGenericQuery(std::string_view entity, std::string_view fields,
    std::string_view where, std::string& json, std::string& error)
{
    std::string sql = "select ";
    sql += fields;
    sql += " from ";
    sql += entity;
    // A blank condition drops the whole clause, as a bare "where" would be a syntax error.
    if (!onlyBlanks(where)) {
        sql += " where ";
        sql += where;
    }

    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxQuerySeconds);
    ReaderPool::Lease reader = m_readers.acquire(waitUntil, error);
    if (!reader)
        return QueryOutcome::Busy;
    sqlite3* db = reader->db.get();
    SqliteStmt stmt(db, sql);
    if (!stmt.ok()) {
        error = stmt.prepareResult() == SQLITE_OK ? "empty query" : sqlite3_errmsg(db);
        return QueryOutcome::Refused;
    }
    // SQLite compiles only the first statement and leaves the rest as the tail. A closing
    // semicolon followed by spaces passes; a second select after it is refused.
    if (!onlyBlanks(stmt.tail())) {
        error = "only one statement is allowed";
        return QueryOutcome::Refused;
    }
    // Has to come before the first step, which would already carry out a write.
    if (!sqlite3_stmt_readonly(stmt.get())) {
        error = "only reading is allowed";
        return QueryOutcome::Refused;
    }

    // A fresh deadline: time spent waiting for a reader is not taken off the running time, so a
    // call can last about twice kMaxQuerySeconds.
    Deadline deadline { std::chrono::steady_clock::now() + std::chrono::seconds(kMaxQuerySeconds) };
    ProgressHandler watch(db, deadline);
    const int columns = sqlite3_column_count(stmt.get());
    // Room for the whole bound at once: growing by copies would hold two results for a moment.
    std::string out;
    // The extra mebibyte takes the value that crosses the bound before the check below sees it.
    // Each running query reserves 33 MiB, so 32 at once reserve 1056 MiB.
    out.reserve(kMaxResultBytes + 1024 * 1024);
    StringSink sink(out);
    JsonWriter writer(sink);
    writer.StartArray();
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        writer.StartObject();
        for (int col = 0; col < columns; ++col) {
            const char* name = sqlite3_column_name(stmt.get(), col);
            writeKey(writer, name ? name : "");
            writeColumn(writer, stmt.get(), col);
            // Checked per value: one row of wide values must not get far past the bound.
            if (out.size() > kMaxResultBytes) {
                error = "the result is too large";
                return QueryOutcome::Refused;
            }
        }
        writer.EndObject();
    }
    if (rc != SQLITE_DONE) {
        error = rc == SQLITE_INTERRUPT ? "the query took too long" : sqlite3_errmsg(db);
        // The mask reduces an extended code to its primary one, for example 769 to 1, which is
        // SQLITE_ERROR. Codes that the query itself can cause count as Refused; others, such as a
        // disk error, as Failed.
        return rc == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_AUTH
                || (rc & 0xff) == SQLITE_TOOBIG
            ? QueryOutcome::Refused
            : QueryOutcome::Failed;
    }
    writer.EndArray();
    json = std::move(out);
    return QueryOutcome::Rows;
}

// A record of another user or company matches no row and gives NotFound, just like a missing one.
// newCount is written before the commit, so it is valid only with Counted.
DocStore::PrintOutcome DocStore::addPrint(
    int64_t idDocCtrlUsr, const Session& session, int64_t& newCount, std::string& error)
{
    std::lock_guard lock(m_mutex);
    // Takes the write lock at once instead of at the update, so a busy database shows up before
    // any work is done.
    if (!m_rw.exec("begin immediate", error))
        return PrintOutcome::Failed;
    auto rollback = [this] {
        // A separate string keeps the rollback from overwriting the error that led to it.
        std::string ignored;
        m_rw.exec("rollback", ignored);
    };
    SqliteStmt update(m_rw.get(),
        "update ged_doc_ctrl_usr set qtde_impressao = qtde_impressao + 1 "
        "where id_doc_ctrl_usr = ? and usuario = ? and id_empresa = ? returning qtde_impressao");
    if (!update.ok()) {
        error = m_rw.lastError();
        rollback();
        return PrintOutcome::Failed;
    }
    update.bind(1, idDocCtrlUsr).bind(2, session.user).bind(3, session.company);
    const int rc = update.step();
    // Done without a row means nothing was updated; the rollback just ends the open transaction.
    if (rc == SQLITE_DONE) {
        rollback();
        return PrintOutcome::NotFound;
    }
    if (rc != SQLITE_ROW) {
        error = m_rw.lastError();
        rollback();
        return PrintOutcome::Failed;
    }
    newCount = update.int64At(0);
    // The key matches at most one row, so this step must report the end. The statement has to be
    // finished before the commit, which SQLite refuses while a write is pending.
    if (update.step() != SQLITE_DONE) {
        error = m_rw.lastError();
        rollback();
        return PrintOutcome::Failed;
    }
    update.reset();
    if (!m_rw.exec("commit", error)) {
        rollback();
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Counted;
}

// The company narrows only the count: a document without control records there is still Found,
// with controlRecords 0.
DocStore::PageOutcome DocStore::documentPage(
    int64_t docId, int64_t company, DocumentPage& page, std::string& error)
{
    std::lock_guard lock(m_mutex);
    SqliteStmt select(m_rw.get(),
        "select coalesce(assunto, ''), coalesce(doc_data, ''), (select count(*) from ged_doc_ctrl_usr c "
        "where c.doc_id = d.doc_id and c.id_empresa = ?) from ged_documentos d where d.doc_id = ?");
    if (!select.ok()) {
        error = m_rw.lastError();
        return PageOutcome::Failed;
    }
    // The company comes first because the placeholder in the subquery stands before the one for
    // doc_id.
    select.bind(1, company).bind(2, docId);
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return PageOutcome::NotFound;
    if (rc != SQLITE_ROW) {
        error = m_rw.lastError();
        return PageOutcome::Failed;
    }
    page.description = select.textAt(0);
    page.date = select.textAt(1);
    page.controlRecords = select.int64At(2);
    select.reset();
    return PageOutcome::Found;
}
