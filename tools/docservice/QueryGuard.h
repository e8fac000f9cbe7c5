#pragma once

#include <sqlite3.h>

// The authorizer of the connection that runs generic queries: reading the document tables and
// the rule function, calling plain functions; nothing else. The rule function's own statement
// reads the rule table through an internal scope that the guard lets through.
class QueryGuard {
public:
    QueryGuard() = default;
    QueryGuard(const QueryGuard&) = delete;
    QueryGuard& operator=(const QueryGuard&) = delete;

    void install(sqlite3* db);

    // While a scope lives, everything is allowed: only our fixed statements are prepared then.
    class InternalScope {
    public:
        explicit InternalScope(QueryGuard& guard)
            : m_guard(guard)
        {
            ++m_guard.m_internalDepth;
        }
        ~InternalScope() { --m_guard.m_internalDepth; }
        InternalScope(const InternalScope&) = delete;
        InternalScope& operator=(const InternalScope&) = delete;

    private:
        QueryGuard& m_guard;
    };

private:
    static int authorize(
        void* self, int action, const char* a, const char* b, const char* db, const char* view);
    int decide(int action, const char* a, const char* b) const;

    int m_internalDepth = 0;
};
