// The hooks through which a project connection consults a guard for SQL that a
// caller wrote: SQLite's authorizer, asked about every action of a statement
// while it is compiled, and its progress handler, called every thousand
// steps while a statement runs.
//
// Both are installed once per connection, by install_sql_guard, and stay:
// installing or removing an authorizer expires every compiled statement of the
// connection, and the project keeps its fixed statements compiled between
// calls. What they decide depends on the guard active on the calling thread
// (ActiveSqlGuard): with none, the statement is the module's own and is
// allowed everything. A project's calls run one at a time and a statement runs
// on the thread that steps it, so "active on this thread" is "active for this
// connection's statement".
//
// Whatever the active guard says, a statement is interrupted once the host
// has requested it (qor/app/module_interruption.h): SQLite rolls an
// interrupted write back, so a stopping server leaves every file intact.
#pragma once

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

class SqlGuard {
public:
    virtual ~SqlGuard() = default;

    // An authorizer decision (SQLITE_OK or SQLITE_DENY) on one action of the
    // statement being compiled; the arguments are SQLite's own.
    virtual int authorize(int action, const char* first, const char* second, const char* database) = 0;

    // Whether the running statement should stop now.
    virtual bool should_interrupt() = 0;
};

// Makes `guard` the one the hooks consult on this thread until this ends.
// Guards do not nest.
class ActiveSqlGuard {
public:
    explicit ActiveSqlGuard(SqlGuard& guard);
    ~ActiveSqlGuard();

    ActiveSqlGuard(const ActiveSqlGuard&) = delete;
    ActiveSqlGuard& operator=(const ActiveSqlGuard&) = delete;
};

// Every opening of a project connection calls this before any statement is
// compiled on it. Besides the hooks it switches on SQLite's defences for a
// database that outside SQL reaches: the defensive flag (no writable_schema,
// no journal_mode=OFF, no direct page writes), no trusted schema (views and
// triggers may only call harmless functions), no extension loading, and a
// printf() whose character repetition cannot outrun the length limit.
void install_sql_guard(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
