/*
 * Implements a SQLite virtual table that behaves like a function with one argument. xBestIndex
 * turns the condition on the hidden id column into an argument, xFilter runs the lookup with it
 * and keeps copies of the results, and xColumn hands them out until xNext ends the single row.
 * Each cursor owns its prepared lookup. The guard's internal scope surrounds the declaration and
 * the preparation, since the guard would otherwise deny both.
 */
#include "RuleFunction.h"

#include "QueryGuard.h"

#include <new>

namespace {

// The order must match the table declared in xConnect, and the first three also the lookup's
// select list, as the numbers index values directly.
enum Column { ColQtdeImpressao, ColPermiteVisualizar, ColPermiteSelPrinter, ColId };

// base must stay the first member: SQLite hands back a pointer to it, and the callbacks cast that
// to the whole struct.
struct RuleVtab {
    sqlite3_vtab base {};
    sqlite3* db = nullptr;
    QueryGuard* guard = nullptr;
};

// base comes first for the same reason as in RuleVtab. The values are copies owned by the cursor,
// and eof stays true until xFilter has run.
struct RuleCursor {
    sqlite3_vtab_cursor base {};
    sqlite3_stmt* lookup = nullptr;
    sqlite3_value* values[3] = { nullptr, nullptr, nullptr };
    sqlite3_value* id = nullptr;
    bool eof = true;

    void clear()
    {
        // Freeing a null value does nothing, and resetting the pointers lets clear run again
        // before each filter and at close.
        for (sqlite3_value*& v : values) {
            sqlite3_value_free(v);
            v = nullptr;
        }
        sqlite3_value_free(id);
        id = nullptr;
    }
};

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    int rc;
    {
        QueryGuard::InternalScope scope(*static_cast<QueryGuard*>(aux));
        // HIDDEN makes id the function's argument and keeps it out of "select *".
        rc = sqlite3_declare_vtab(db,
            "CREATE TABLE x(qtde_impressao INTEGER, permite_visualizar TEXT, permite_sel_printer TEXT, id "
            "HIDDEN)");
    }
    if (rc != SQLITE_OK)
        return rc;
    // Connections here run with trusted schema off; the mark lets views and triggers use the
    // function all the same.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto* vtab = new (std::nothrow) RuleVtab;
    if (!vtab)
        return SQLITE_NOMEM;
    vtab->db = db;
    vtab->guard = static_cast<QueryGuard*>(aux);
    *out = &vtab->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab)
{
    delete reinterpret_cast<RuleVtab*>(vtab);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    bool unusable = false;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // SQLite rewrites get_regra_usuario(x) as id = x, so only an equality on id counts; other
        // conditions are left for SQLite to test.
        if (c.iColumn != ColId || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (!c.usable) {
            unusable = true;
            continue;
        }
        // argvIndex 1 delivers the value as argv[0] in xFilter. omit asks SQLite not to test the
        // equality again; for a null argument that test would not hold and the row would be lost.
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->idxNum = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        return SQLITE_OK;
    }
    // The argument refers to a table not yet joined: ask the planner for another order.
    if (unusable)
        return SQLITE_CONSTRAINT;
    // Without an argument, idxNum 0 tells xFilter to give the row of nulls without a lookup.
    info->idxNum = 0;
    info->estimatedCost = 1;
    info->estimatedRows = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab* base, sqlite3_vtab_cursor** out)
{
    auto* vtab = reinterpret_cast<RuleVtab*>(base);
    auto* cursor = new (std::nothrow) RuleCursor;
    if (!cursor)
        return SQLITE_NOMEM;
    int rc;
    {
        QueryGuard::InternalScope scope(*vtab->guard);
        rc = sqlite3_prepare_v2(vtab->db,
            "select qtde_impressao, permite_visualizar, permite_sel_printer from ged_regras_impressao "
            "where id_regra_cad = ?",
            -1, &cursor->lookup, nullptr);
    }
    if (rc != SQLITE_OK) {
        // SQLite frees this message itself, so it must come from sqlite3_mprintf. The cursor is
        // deleted here because xClose is not called after a failed open.
        base->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(vtab->db));
        delete cursor;
        return rc;
    }
    *out = &cursor->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base)
{
    auto* cursor = reinterpret_cast<RuleCursor*>(base);
    cursor->clear();
    sqlite3_finalize(cursor->lookup);
    delete cursor;
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<RuleCursor*>(base);
    // In a join the same cursor is filtered again for each outer row, so the previous row's copies
    // must go first.
    cursor->clear();
    // Set before the early returns, so that they still give one row, with nulls.
    cursor->eof = false;
    if (idxNum != 1 || argc < 1)
        return SQLITE_OK;
    // Kept even when no rule matches, so that reading id gives the argument back.
    cursor->id = sqlite3_value_dup(argv[0]);
    // Null equals no id, so the lookup could not find anything.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return SQLITE_OK;
    sqlite3_reset(cursor->lookup);
    sqlite3_bind_value(cursor->lookup, 1, argv[0]);
    const int rc = sqlite3_step(cursor->lookup);
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) {
            // Column values belong to the statement and do not outlast its reset, hence the
            // copies. Only the first matching row is read.
            cursor->values[i] = sqlite3_value_dup(sqlite3_column_value(cursor->lookup, i));
            if (!cursor->values[i]) {
                sqlite3_reset(cursor->lookup);
                return SQLITE_NOMEM;
            }
        }
    } else if (rc != SQLITE_DONE) {
        auto* vtab = reinterpret_cast<RuleVtab*>(base->pVtab);
        vtab->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(vtab->db));
        sqlite3_reset(cursor->lookup);
        return rc;
    }
    // Ends the lookup's read now, not at the next filter or at close.
    sqlite3_reset(cursor->lookup);
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base)
{
    // The row is left after a single step: xFilter sets eof to false, the first xNext sets it to
    // true.
    reinterpret_cast<RuleCursor*>(base)->eof = true;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base)
{
    return reinterpret_cast<RuleCursor*>(base)->eof ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int col)
{
    auto* cursor = reinterpret_cast<RuleCursor*>(base);
    // A pointer left null by xFilter, as for an unknown rule, becomes an SQL null.
    sqlite3_value* value = col == ColId ? cursor->id : (col >= 0 && col < 3 ? cursor->values[col] : nullptr);
    if (value)
        sqlite3_result_value(ctx, value);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor*, sqlite3_int64* rowid)
{
    *rowid = 1;
    return SQLITE_OK;
}

// A null xCreate makes the module eponymous only: it is used by its name, and CREATE VIRTUAL TABLE
// is refused. A null xUpdate makes it read-only.
const sqlite3_module kRuleModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr,
    /* xConnect */ xConnect,
    /* xBestIndex */ xBestIndex,
    /* xDisconnect */ xDisconnect,
    /* xDestroy */ nullptr,
    /* xOpen */ xOpen,
    /* xClose */ xClose,
    /* xFilter */ xFilter,
    /* xNext */ xNext,
    /* xEof */ xEof,
    /* xColumn */ xColumn,
    /* xRowid */ xRowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

}

bool registerRuleFunction(sqlite3* db, QueryGuard* guard)
{
    // The guard reaches xConnect as aux. With no destructor given it stays the caller's and must
    // outlive the connection.
    return sqlite3_create_module_v2(db, "get_regra_usuario", &kRuleModule, guard, nullptr) == SQLITE_OK;
}
