#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/project_context.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessarin::model::fea {

// One SQL statement compiled once on the session's own connection and run for
// as many rows as a request brings: the bulk paths would otherwise compile,
// bind through the connector's type layer and finalise a statement per row,
// which costs several times the insert itself.
//
// Being on the same connection, every execution joins whatever transaction the
// session has open, so a TransactionGuard made before the statement still
// makes the whole request all-or-nothing. Make the statement after the guard:
// it is then finalised before the guard rolls back.
//
// Failures are raised as the connector raises them for the same SQLite result
// (Poco::Data::SQLite::ConstraintViolationException with SQLite's message for
// a taken key, and so on), so callers and their tests see no difference. After
// a failure, as after every row, the statement is reset with its bindings
// cleared and can be run again.
class PreparedStatement {
public:
    PreparedStatement(Poco::Data::Session& session, const std::string& sql);
    // For a fixed statement that runs on every call: borrowed from the
    // project's statement cache when it has one, and given back, reset, when
    // this object goes.
    PreparedStatement(const ProjectContext& project, const std::string& sql);
    // Takes over a statement compiled elsewhere on the session's connection,
    // such as one that was checked before it may run.
    PreparedStatement(sqlite3* db, sqlite3_stmt* compiled, std::string sql);
    ~PreparedStatement();

    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Binds one value to the placeholder at `position` (from 1), for rows
    // whose placeholders differ in number; execute() then runs the row.
    void bind(int position, int32_t value);
    void bind(int position, int64_t value);
    void bind(int position, double value);
    void bind(int position, std::optional<double> value);
    void bind(int position, std::string_view text);
    void bind(int position, const std::string& text) { bind(position, std::string_view(text)); }
    void bind(int position, std::span<const uint8_t> bytes);

    // Binds the values to the placeholders in order and runs a statement that
    // returns no rows. Text and bytes are bound without a copy: they only need
    // to live until the call returns.
    template <typename... Values>
    void execute(const Values&... values) {
        int position = 0;
        (bind(++position, values), ...);
        run();
    }

    // The rows that the last execute() inserted, changed or deleted, as the
    // connector counts them for a statement it runs.
    int64_t changed_rows() const;

    // For a query: binds the values; then next_row() steps through the rows.
    template <typename... Values>
    void bind_all(const Values&... values) {
        int position = 0;
        (bind(++position, values), ...);
    }

    // Moves to the next row; false once the query is done, when the statement
    // is reset for another run. Column values are valid until the next step.
    bool next_row();
    std::span<const uint8_t> column_bytes(int column) const;
    bool column_is_null(int column) const;
    int64_t column_int64(int column) const;
    double column_double(int column) const;
    std::string_view column_text(int column) const;

    const std::string& sql() const { return sql_; }
    // For what this class does not offer: the result's columns and the
    // storage class of a value.
    sqlite3_stmt* handle() const { return statement_; }

private:
    void prepare();
    void check_bind(int rc);
    void run();
    [[noreturn]] void fail(int rc);

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    StatementCache* cache_ = nullptr;
    std::string sql_;
};

}  // namespace tessarin::model::fea
