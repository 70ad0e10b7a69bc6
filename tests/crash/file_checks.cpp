/*
 * Reads project files through a read-only SQLite connection of their own. Each function opens one,
 * and the connection closes itself when it goes out of scope. first_value turns a one-value query
 * into text and returns a failure's message in place of a value. integrity and number_from build
 * on it, and project_defect runs a list of expected answers through it.
 */
#include "file_checks.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace crash {

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr close the connection on every path, including a throw.
struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Connection open_read_only(const fs::path& file) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is owned before rc is
  // checked.
  Connection connection(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file.string() + ": " + sqlite3_errstr(rc));
  return connection;
}

// The first column of the first row, as text; a failure's message otherwise.
std::string first_value(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // A statement that cannot be prepared gives its error text as the value. Callers compare text,
  // so the mismatch shows in their message.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  std::string value;
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    // A SQL NULL becomes the text "NULL", so it differs from any expected value.
    value = text ? reinterpret_cast<const char*>(text) : "NULL";
  } else {
    // A query that returns no row gives "no row". Any other step failure gives SQLite's message.
    value = rc == SQLITE_DONE ? "no row" : sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  return value;
}

}  // namespace

std::string integrity(const fs::path& file) {
  // The temporary connection lives until the end of this full expression, so the raw handle stays
  // valid during the query.
  return first_value(open_read_only(file).get(), "PRAGMA integrity_check");
}

std::optional<std::string> project_defect(const fs::path& file) {
  const Connection db = open_read_only(file);
  const struct {
    const char* sql;
    const char* expected;
  } checks[] = {
      {"PRAGMA integrity_check", "ok"},
      {"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", "17"},
      {"SELECT vendor || '/' || product || '/' || major_version || '.' || minor_version || '.' || revision "
       "FROM db_info",
       "Tessarin AG/FEA Model Database/0.0.11"},
      {"SELECT count(*) FROM db_info", "1"},
      {"SELECT name || '/' || creator FROM designcase_info WHERE id = 1", "default/system"},
      {"SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name LIKE 'node_%_demo'", "4"},
  };
  // Stops at the first mismatch and reports its query with what it gave.
  for (const auto& check : checks) {
    const std::string value = first_value(db.get(), check.sql);
    if (value != check.expected) return std::string(check.sql) + " gave \"" + value + "\"";
  }
  return std::nullopt;
}

long long number_from(const fs::path& file, const std::string& sql) {
  const std::string value = first_value(open_read_only(file).get(), sql);
  try {
    // The value can be error text such as "no row". stoll then throws, and the rethrow names the
    // query and the file.
    return std::stoll(value);
  } catch (const std::exception&) {
    throw std::runtime_error(sql + " on " + file.string() + ": " + value);
  }
}

int unfinished_files_in(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Counts names that start with a dot and contain ".new-", looking only at the folder's own
    // entries.
    if (name.front() == '.' && name.find(".new-") != std::string::npos) ++count;
  }
  return count;
}

}  // namespace crash
