#include "tessarin/model/fea/query/caller_sql.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "qor/app/module_interruption.h"
#include "sql_permissions.h"
#include "sql_time_limit.h"

namespace tessarin::model::fea {

namespace {

struct Limit {
    int id;
    int value;
};

// The values the header names; SQLite's own defaults are far larger (a value
// of up to 1 GB, expressions 1000 deep).
constexpr std::array<Limit, 5> kLimits{{
    {SQLITE_LIMIT_LENGTH, 64 << 20},
    {SQLITE_LIMIT_SQL_LENGTH, 1 << 20},
    {SQLITE_LIMIT_EXPR_DEPTH, 250},
    {SQLITE_LIMIT_COMPOUND_SELECT, 50},
    {SQLITE_LIMIT_ATTACHED, 0},
}};

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using CompiledStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text from its first word on, past blanks and comments.
const char* first_word(const char* text) {
    for (;;) {
        while (is_space(*text)) ++text;
        if (text[0] == '-' && text[1] == '-') {
            while (*text != '\0' && *text != '\n') ++text;
        } else if (text[0] == '/' && text[1] == '*') {
            const char* end = std::strstr(text + 2, "*/");
            text = end ? end + 2 : text + std::strlen(text);
        } else {
            return text;
        }
    }
}

bool is_vacuum(const char* statement) {
    const char* word = first_word(statement);
    const char after = word[std::strlen("VACUUM")];
    return sqlite3_strnicmp(word, "VACUUM", 6) == 0 && !std::isalnum(static_cast<unsigned char>(after)) &&
           after != '_';
}

bool is_blank(const char* text) { return *first_word(text) == '\0'; }

std::string seconds_text(std::chrono::duration<double> limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", limit.count());
    return text;
}

[[noreturn]] void refuse(const std::string& reason, const std::string& sql) {
    throw CallerSqlError("refused SQL: " + reason + ": " + sql);
}

}  // namespace

CallerSql::Limits::Limits(sqlite3* db) : db_(db) {
    static_assert(std::tuple_size_v<decltype(saved_)> == kLimits.size());
    for (std::size_t i = 0; i < kLimits.size(); ++i) saved_[i] = sqlite3_limit(db_, kLimits[i].id, kLimits[i].value);
}

CallerSql::Limits::~Limits() {
    for (std::size_t i = 0; i < kLimits.size(); ++i) sqlite3_limit(db_, kLimits[i].id, saved_[i]);
}

CallerSql::CallerSql(Poco::Data::Session& session, const std::string& sql, CallerSqlAccess access)
    : db_(Poco::Data::SQLite::Utility::dbHandle(session)), access_(access), limits_(db_) {
    compile(sql);
}

CallerSql::~CallerSql() = default;

bool CallerSql::writes() const { return !sqlite3_stmt_readonly(statement_->handle()); }

int CallerSql::authorize(int action, const char* first, const char* second, const char* database) {
    consulted_ = true;
    // A table-valued pragma function (pragma_table_info('node')) compiles its
    // PRAGMA when it is first stepped. SQLite offers such functions only for
    // pragmas that merely report, and a PRAGMA of the caller's own was refused
    // while the statement compiled, before it could run.
    if (running_ && action == SQLITE_PRAGMA) return SQLITE_OK;
    std::optional<std::string> refusal = refusal_of(access_, action, first, second, database);
    if (!refusal) return SQLITE_OK;
    if (!refusal_) refusal_ = std::move(refusal);
    return SQLITE_DENY;
}

bool CallerSql::should_interrupt() {
    if (!running_ || !time_limit_ || std::chrono::steady_clock::now() < deadline_) return false;
    timed_out_ = true;
    return true;
}

// Compiles the first statement of `sql` under the guard. SQLite reports some
// denials (those met while it compiles a statement of its own) as a plain
// error rather than SQLITE_AUTH, so a recorded refusal wins over the error.
void CallerSql::compile(const std::string& sql) {
    const char* const begin = sql.c_str();
    const char* end_of_first = nullptr;
    sqlite3_stmt* raw = nullptr;
    int rc;
    {
        ActiveSqlGuard active(*this);
        rc = sqlite3_prepare_v3(db_, begin, static_cast<int>(sql.size() + 1), 0, &raw, &end_of_first);
    }
    CompiledStatement first(raw);
    if (refusal_) refuse(*refusal_, sql);
    if (rc != SQLITE_OK) Poco::Data::SQLite::Utility::throwException(db_, rc);
    if (!first) refuse("no statement", sql);
    if (is_vacuum(begin)) refuse("VACUUM", sql);
    if (!consulted_) throw std::logic_error("caller SQL on a connection without the SQL guard");
    if (access_ == CallerSqlAccess::read_only &&
        (!sqlite3_stmt_readonly(first.get()) || sqlite3_column_count(first.get()) == 0))
        refuse("not a read-only statement", sql);
    require_nothing_after(end_of_first, sql);
    statement_.emplace(db_, first.release(), std::string(begin, end_of_first));
}

// Only a text of blanks and comments compiles to nothing; anything else, even
// a broken statement, is a second statement. It is compiled under the guard
// too, so that compiling it does nothing either.
void CallerSql::require_nothing_after(const char* rest, const std::string& sql) {
    while (!is_blank(rest)) {
        sqlite3_stmt* further = nullptr;
        const char* after = nullptr;
        int rc;
        {
            ActiveSqlGuard active(*this);
            rc = sqlite3_prepare_v3(db_, rest, -1, 0, &further, &after);
        }
        sqlite3_finalize(further);
        if (rc != SQLITE_OK || further != nullptr) refuse("more than one statement", sql);
        rest = after;
    }
}

void CallerSql::start_running() {
    running_ = true;
    time_limit_ = sql_time_limit();
    if (time_limit_)
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(*time_limit_);
}

// Besides the interruptions, a statement that SQLite compiles while the
// caller's one runs may be refused; that is reported in the same words.
void CallerSql::throw_if_stopped() const {
    if (timed_out_) throw CallerSqlError("statement interrupted after " + seconds_text(*time_limit_) + " s");
    if (qor::app::module_interruption_requested())
        throw CallerSqlError("statement interrupted: the server is stopping");
    if (refusal_) throw CallerSqlError("refused SQL: " + *refusal_ + ": " + statement_->sql());
}

}  // namespace tessarin::model::fea
