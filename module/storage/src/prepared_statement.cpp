#include "tessarin/model/fea/storage/prepared_statement.h"

#include <stdexcept>
#include <utility>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "tessarin/model/fea/storage/statement_cache.h"

namespace tessarin::model::fea {

using Poco::Data::SQLite::Utility;

PreparedStatement::PreparedStatement(Poco::Data::Session& session, const std::string& sql)
    : db_(Utility::dbHandle(session)), sql_(sql) {
    prepare();
}

PreparedStatement::PreparedStatement(const ProjectContext& project, const std::string& sql)
    : db_(Utility::dbHandle(project.session)), cache_(project.statements), sql_(sql) {
    if (cache_) statement_ = cache_->take(sql_);
    if (!statement_) prepare();
}

PreparedStatement::PreparedStatement(sqlite3* db, sqlite3_stmt* compiled, std::string sql)
    : db_(db), statement_(compiled), sql_(std::move(sql)) {}

PreparedStatement::~PreparedStatement() {
    if (cache_) {
        // A caller may stop before the last row; the next borrower starts
        // from the first.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        cache_->give_back(sql_, statement_);
    } else {
        sqlite3_finalize(statement_);
    }
}

void PreparedStatement::prepare() {
    // PERSISTENT: the statement is meant to outlive many steps, so SQLite
    // takes its memory from the heap instead of the small lookaside pool that
    // short-lived statements share.
    int rc = sqlite3_prepare_v3(db_, sql_.data(), int(sql_.size()), SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement_);
        // The connector adds SQLite's message to the text of a statement that
        // does not compile; keep the same wording.
        Utility::throwException(db_, rc, sqlite3_errmsg(db_));
    }
}

void PreparedStatement::bind(int position, int32_t value) {
    check_bind(sqlite3_bind_int(statement_, position, value));
}

void PreparedStatement::bind(int position, int64_t value) {
    check_bind(sqlite3_bind_int64(statement_, position, value));
}

void PreparedStatement::bind(int position, double value) {
    check_bind(sqlite3_bind_double(statement_, position, value));
}

void PreparedStatement::bind(int position, std::optional<double> value) {
    check_bind(value ? sqlite3_bind_double(statement_, position, *value) : sqlite3_bind_null(statement_, position));
}

// A text is bound even when empty: an empty text is stored as '' and not as
// NULL, as the connector does. SQLITE_STATIC because the caller's value lives
// until the step that reads it has run.
void PreparedStatement::bind(int position, std::string_view text) {
    check_bind(sqlite3_bind_text(statement_, position, text.empty() ? "" : text.data(), int(text.size()),
                                 SQLITE_STATIC));
}

// The connector binds an empty BLOB from a null pointer, which SQLite stores
// as NULL; a null data pointer does the same here.
void PreparedStatement::bind(int position, std::span<const uint8_t> bytes) {
    check_bind(sqlite3_bind_blob(statement_, position, bytes.empty() ? nullptr : bytes.data(), int(bytes.size()),
                                 SQLITE_STATIC));
}

void PreparedStatement::check_bind(int rc) {
    if (rc != SQLITE_OK) fail(rc);
}

void PreparedStatement::run() {
    int rc = sqlite3_step(statement_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int64_t PreparedStatement::changed_rows() const {
    return sqlite3_changes64(db_);
}

bool PreparedStatement::next_row() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(rc);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return false;
}

std::span<const uint8_t> PreparedStatement::column_bytes(int column) const {
    // The pointer first, then the size: asking for the size first could
    // convert the value and leave the pointer stale.
    auto data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    return {data, std::size_t(sqlite3_column_bytes(statement_, column))};
}

bool PreparedStatement::column_is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t PreparedStatement::column_int64(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double PreparedStatement::column_double(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string_view PreparedStatement::column_text(int column) const {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return {text ? text : "", std::size_t(sqlite3_column_bytes(statement_, column))};
}

// The exception is built from the connection's message, so it is taken
// before the reset; the reset then readies the statement for the next row.
void PreparedStatement::fail(int rc) {
    try {
        Utility::throwException(db_, rc);
    } catch (...) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        throw;
    }
    // throwException returns for SQLITE_OK only, which never gets here.
    throw std::logic_error("SQLite reported success as a failure");
}

}  // namespace tessarin::model::fea
