#include "tessarin/model/fea/query/read_only_scope.h"

#include <memory>
#include <stdexcept>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

namespace tessarin::model::fea {

namespace {

// Built-in functions that reach outside the database: load_extension runs
// code from a file, the two-argument fts3_tokenizer installs a native
// callback. Every other function only computes a value.
bool is_ordinary_function(const char* name) {
    return name != nullptr && sqlite3_stricmp(name, "load_extension") != 0 &&
           sqlite3_stricmp(name, "fts3_tokenizer") != 0;
}

bool is_reading(int action, const char* argument) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return true;
    case SQLITE_FUNCTION:
        return is_ordinary_function(argument);
    default:
        return false;
    }
}

// Records every denial: SQLite reports some of them (those met while it
// compiles a helper statement of its own) as a plain error, not SQLITE_AUTH.
int authorize_reading(void* denied, int action, const char*, const char* argument, const char*, const char*) {
    if (is_reading(action, argument)) return SQLITE_OK;
    *static_cast<bool*>(denied) = true;
    return SQLITE_DENY;
}

// Removes the authorizer when the scope ends and also when its constructor
// throws, which skips the destructor.
struct AuthorizerRemoval {
    sqlite3* db;
    ~AuthorizerRemoval() {
        if (db != nullptr) sqlite3_set_authorizer(db, nullptr, nullptr);
    }
};

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool is_blank(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != '\f' && *text != '\v')
            return false;
    }
    return true;
}

[[noreturn]] void refuse(const char* reason, const std::string& sql) {
    throw std::runtime_error(std::string("refused SQL: ") + reason + ": " + sql);
}

// Compiles the first statement of `sql` under the authorizer and returns its
// text. Comments and blanks after it are allowed, anything else is not.
std::string checked_statement(sqlite3* db, const bool& denied, const std::string& sql) {
    const char* const begin = sql.c_str();
    const char* end_of_first = nullptr;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, begin, static_cast<int>(sql.size() + 1), &raw, &end_of_first);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> first(raw);
    if (denied) refuse("not a read-only statement", sql);
    if (rc != SQLITE_OK) Poco::Data::SQLite::Utility::throwException(db, rc, sqlite3_errmsg(db));
    if (!first) refuse("no statement", sql);
    // A few statements that change the file (VACUUM, REINDEX) pass the
    // authorizer without a single callback; the first is caught by SQLite's
    // own read-only flag, the second only by returning no rows.
    if (!sqlite3_stmt_readonly(first.get()) || sqlite3_column_count(first.get()) == 0)
        refuse("not a read-only statement", sql);

    const char* rest = end_of_first;
    while (!is_blank(rest)) {
        sqlite3_stmt* further = nullptr;
        const char* after = nullptr;
        rc = sqlite3_prepare_v2(db, rest, -1, &further, &after);
        sqlite3_finalize(further);
        // Only a text of blanks and comments compiles to nothing; anything
        // else, even a broken statement, is a second statement.
        if (rc != SQLITE_OK || further != nullptr) refuse("more than one statement", sql);
        rest = after;
    }
    return std::string(begin, end_of_first);
}

}  // namespace

ReadOnlyScope::ReadOnlyScope(Poco::Data::Session& session, const std::string& sql)
    : db_(Poco::Data::SQLite::Utility::dbHandle(session)) {
    sqlite3_set_authorizer(db_, authorize_reading, &denied_);
    AuthorizerRemoval removal_on_failure{db_};
    statement_ = checked_statement(db_, denied_, sql);
    removal_on_failure.db = nullptr;
}

ReadOnlyScope::~ReadOnlyScope() {
    sqlite3_set_authorizer(db_, nullptr, nullptr);
}

}  // namespace tessarin::model::fea
