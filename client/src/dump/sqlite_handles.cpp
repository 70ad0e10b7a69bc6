/*
 * Thin wrappers over SQLite's C interface. They turn failing status codes into std::runtime_error
 * carrying SQLite's message and hand connections and prepared statements to owning handles.
 */
#include "sqlite_handles.h"

#include <stdexcept>

namespace feactl::dump {

Database open_database(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int status = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle is wrapped before the status is checked, because SQLite can return a handle even
  // when opening fails, and that handle still needs closing.
  Database database(raw);
  if (status != SQLITE_OK)
    throw std::runtime_error("cannot open " + path + ": " +
                             (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(status)));
  sqlite3_extended_result_codes(raw, 1);
  return database;
}

Statement prepare(sqlite3* database, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // Only the first statement of sql is prepared; any tail is ignored.
  if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(database));
  return Statement(raw);
}

void execute(sqlite3* database, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
  // sqlite3_exec's own message is preferred; it is copied before being freed.
  std::string text = message ? message : sqlite3_errmsg(database);
  sqlite3_free(message);
  throw std::runtime_error(text);
}

bool step(sqlite3* database, sqlite3_stmt* statement) {
  const int status = sqlite3_step(statement);
  if (status == SQLITE_ROW) return true;
  if (status == SQLITE_DONE) return false;
  throw std::runtime_error(sqlite3_errmsg(database));
}

// For example, a"b becomes "a""b".
std::string quoted_name(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace feactl::dump
