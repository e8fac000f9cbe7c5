/*
 * Answers SQLite's authorizer callback from two fixed lists, one of tables and one of functions.
 * SQLite calls the static authorize while it compiles a statement, and that forwards to decide on
 * the installed guard. Actions not named in decide are denied, so a new kind of statement has to
 * be let in explicitly.
 */
#include "QueryGuard.h"

#include <cstring>
#include <string_view>

namespace {

// The rule function is listed among the tables because SQLite reports the columns of a
// table-valued function as table reads.
constexpr std::string_view kReadableTables[] = {
    "ged_doc_ctrl_usr",
    "ged_documentos",
    "ged_categorias",
    "ged_imagens",
    "ged_empresas_usr",
    "ged_usuarios_cat",
    "get_regra_usuario",
};

// Plain functions without side effects and without a way to make huge values.
constexpr std::string_view kCallableFunctions[] = {
    "abs",
    "avg",
    "char",
    "coalesce",
    "count",
    "date",
    "datetime",
    "glob",
    "group_concat",
    "hex",
    "ifnull",
    "iif",
    "instr",
    "julianday",
    "length",
    "like",
    "lower",
    "ltrim",
    "max",
    "min",
    "nullif",
    "printf",
    "format",
    "replace",
    "round",
    "rtrim",
    "sign",
    "strftime",
    "substr",
    "substring",
    "sum",
    "time",
    "total",
    "trim",
    "typeof",
    "unicode",
    "upper",
    "unixepoch",
};

bool contains(const auto& list, const char* name)
{
    if (!name)
        return false;
    for (std::string_view item : list) {
        // Lengths are compared first so that a mere prefix such as "ged_doc" does not match; ASCII
        // case is ignored, as SQLite does for names.
        if (item.size() == std::strlen(name)
            && sqlite3_strnicmp(item.data(), name, static_cast<int>(item.size())) == 0)
            return true;
    }
    return false;
}

}

void QueryGuard::install(sqlite3* db)
{
    // SQLite keeps the bare pointer, so the guard must stay at its address while the connection
    // can compile statements.
    sqlite3_set_authorizer(db, &QueryGuard::authorize, this);
}

int QueryGuard::authorize(void* self, int action, const char* a, const char* b, const char*, const char*)
{
    return static_cast<QueryGuard*>(self)->decide(action, a, b);
}

int QueryGuard::decide(int action, const char* a, const char* b) const
{
    // Our own fixed statements (the rule function's table declaration and lookup).
    if (m_internalDepth > 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Here a is the table and b the column; columns are not told apart.
        if (contains(kReadableTables, a))
            return SQLITE_OK;
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        // For function calls SQLite passes the name in the second argument, not the first.
        return contains(kCallableFunctions, b) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}
