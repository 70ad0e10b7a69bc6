// The one guard for SQL that a caller wrote, whole or in part (a table name,
// a condition, a query): it compiles the text once, checks it, and runs it
// within the time limit. Every operation that takes caller text runs it
// through here, and only through here.
//
// Checks, each refused with a CallerSqlError "refused SQL: <reason>: <text>"
// before anything runs:
// - exactly one statement; blanks, comments and semicolons may follow it;
// - what SQLite's authorizer reports of the statement while it compiles it
//   (sql_permissions.h): reading always; writing the project's tables and
//   their schema only with read_write; never attaching a database, PRAGMA
//   statements, transaction control, triggers, temporary objects or the
//   functions that reach outside the database;
// - VACUUM, which the authorizer does not describe, is refused by name;
// - with read_only, the statement must return rows and be read-only by
//   SQLite's own account as well.
// Text that does not compile raises the connector's own error, as running it
// would have.
//
// While it compiles and runs, the statement is held to limits on what it may
// build: a value of at most 64 MiB (so no condition can take a gigabyte), a
// text of at most 1 MiB, expressions 250 deep, 50 compound selects, no
// attached database. The connection's own limits return when the object goes.
//
// run() gives the statement sql_time_limit() from its start; a statement
// still running then is interrupted (SQLite rolls back what it wrote) and
// run() throws CallerSqlError "statement interrupted after N s". A host that
// is stopping interrupts it as well ("statement interrupted: the server is
// stopping").
//
// The guard is consulted through the connection's hooks (storage/sql_guard.h),
// so the session must be a project connection that install_sql_guard
// prepared; a connection without them is reported as a logic error.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/sql_guard.h"

namespace tessarin::model::fea {

enum class CallerSqlAccess {
    // Queries only: a condition or table name inside an operation that reads.
    read_only,
    // Also writes to the project's own tables and changes to their schema:
    // the table query, the escape hatch for what no operation offers.
    read_write,
};

// The guard refused the text or interrupted it; what() says which, in words.
class CallerSqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CallerSql final : private SqlGuard {
public:
    CallerSql(Poco::Data::Session& session, const std::string& sql, CallerSqlAccess access);
    ~CallerSql() override;

    CallerSql(const CallerSql&) = delete;
    CallerSql& operator=(const CallerSql&) = delete;

    // Whether the statement changes the database; such a statement belongs in
    // a transaction of its own, begun before run().
    bool writes() const;

    // The checked statement. Step it inside run() only.
    PreparedStatement& statement() { return *statement_; }

    // Runs `work`, which steps statement(), under the guard and the time limit.
    template <typename Work>
    void run(Work&& work) {
        start_running();
        ActiveSqlGuard active(*this);
        try {
            work();
        } catch (...) {
            throw_if_stopped();
            throw;
        }
    }

private:
    // Holds the connection to the limits above while the statement lives.
    class Limits {
    public:
        explicit Limits(sqlite3* db);
        ~Limits();

        Limits(const Limits&) = delete;
        Limits& operator=(const Limits&) = delete;

    private:
        sqlite3* db_;
        std::array<int, 5> saved_;
    };

    int authorize(int action, const char* first, const char* second, const char* database) override;
    bool should_interrupt() override;

    void compile(const std::string& sql);
    void require_nothing_after(const char* rest, const std::string& sql);
    void start_running();
    void throw_if_stopped() const;

    sqlite3* db_;
    const CallerSqlAccess access_;
    Limits limits_;

    bool running_ = false;
    bool consulted_ = false;
    std::optional<std::string> refusal_;

    std::optional<std::chrono::duration<double>> time_limit_;
    std::chrono::steady_clock::time_point deadline_;
    bool timed_out_ = false;

    std::optional<PreparedStatement> statement_;
};

}  // namespace tessarin::model::fea
