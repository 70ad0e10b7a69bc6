// The anchors' side: plain sqlite3 calls with one statement prepared once and
// reused, as fast as SQLite itself goes for the same rows.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace storage_bench {

// Wraps one prepared statement on a borrowed connection; it is prepared once, then bound and
// stepped repeatedly, and finalized when destroyed.
class RawStatement {
public:
    RawStatement(sqlite3* db, const char* sql) : db_(db) {
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times. A failed
        // prepare throws with the connection's error text.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) fail();
    }
    ~RawStatement() { sqlite3_finalize(statement_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bind(int position, int value) { sqlite3_bind_int(statement_, position, value); }
    void bind(int position, double value) { sqlite3_bind_double(statement_, position, value); }
    void bind(int position, const std::string& text) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. The string must
        // stay alive and unchanged until the statement is stepped.
        sqlite3_bind_text(statement_, position, text.data(), int(text.size()), SQLITE_STATIC);
    }
    void bind(int position, const std::vector<uint8_t>& bytes) {
        sqlite3_bind_blob(statement_, position, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    }

    void insert() {
        if (sqlite3_step(statement_) != SQLITE_DONE) fail();
        // Resetting after a successful step lets the next row rebind and step the same statement.
        // Bindings stay in place until they are overwritten.
        sqlite3_reset(statement_);
    }
    bool next_row() {
        int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        // Any result other than a row or the end throws, so a false return means the query
        // finished.
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    sqlite3_stmt* get() { return statement_; }

private:
    [[noreturn]] void fail() { throw std::runtime_error(sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace storage_bench
