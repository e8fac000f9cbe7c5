#pragma once

#include <sqlite3.h>

class QueryGuard;

// Registers get_regra_usuario(id) on the connection: an eponymous table-valued function giving
// qtde_impressao, permite_visualizar and permite_sel_printer of print rule `id`. It always gives
// exactly one row, all nulls when there is no such rule, so the query's left joins keep their rows.
bool registerRuleFunction(sqlite3* db, QueryGuard* guard);
