#include "tessarin/model/fea/storage/project_file_fault.h"

#include <memory>
#include <set>
#include <vector>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "tessarin/model/fea/storage/schema_recreation.h"

namespace tessarin::model::fea {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// SQLite finds out what a file is on the first read. A file that is not a
// database at all and one whose pages are cut short (SQLite compares the page
// count in the header with the file's size) are faults of the file; anything
// else is a failure to read it.
class Reader {
public:
    explicit Reader(Poco::Data::Session& session) : db_(Poco::Data::SQLite::Utility::dbHandle(session)) {}

    // The first column of every row of `sql`, or the file's fault.
    std::optional<std::string> read(const char* sql, std::vector<std::string>& rows) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement.get());
            if (rc == SQLITE_ROW) rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
            if (rc == SQLITE_DONE) return std::nullopt;
        }
        const int primary = rc & 0xff;
        if (primary == SQLITE_NOTADB) return "not a SQLite database";
        if (primary == SQLITE_CORRUPT) return std::string("damaged SQLite database (") + sqlite3_errmsg(db_) + ")";
        Poco::Data::SQLite::Utility::throwException(db_, rc, sqlite3_errmsg(db_));
        return std::nullopt;
    }

private:
    sqlite3* db_;
};

}  // namespace

std::optional<std::string> project_file_fault(Poco::Data::Session& session) {
    Reader reader(session);
    std::vector<std::string> pages;
    if (auto fault = reader.read("PRAGMA page_count", pages)) return fault;
    if (pages.empty() || pages.front() == "0") return "the file is empty";

    std::vector<std::string> tables;
    if (auto fault = reader.read("SELECT name FROM sqlite_master WHERE type = 'table'", tables)) return fault;
    const std::set<std::string> present(tables.begin(), tables.end());
    std::vector<std::string> missing;
    for (const char* table : project_tables) {
        if (!present.count(table)) missing.emplace_back(table);
    }
    if (missing.empty()) return std::nullopt;
    std::string fault = missing.size() == 1 ? "missing table " : "missing tables ";
    for (std::size_t i = 0; i < missing.size(); ++i) fault += (i == 0 ? "" : ", ") + missing[i];
    return fault;
}

std::optional<std::string> quick_check_fault(Poco::Data::Session& session) {
    std::vector<std::string> findings;
    if (auto fault = Reader(session).read("PRAGMA quick_check", findings)) return fault;
    if (findings.size() == 1 && findings.front() == "ok") return std::nullopt;
    return "damaged SQLite database (" + (findings.empty() ? std::string("no verdict") : findings.front()) + ")";
}

}  // namespace tessarin::model::fea
