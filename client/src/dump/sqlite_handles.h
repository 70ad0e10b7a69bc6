// Owning handles of SQLite's C interface, for the dump and the load, which
// read and write project files without a server and so without its session.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace feactl::dump {

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Both throw std::runtime_error with SQLite's message.
Database open_database(const std::string& path, int flags);
Statement prepare(sqlite3* database, std::string_view sql);

void execute(sqlite3* database, const std::string& sql);

// Steps once: true for a row, false when done; throws on an error.
bool step(sqlite3* database, sqlite3_stmt* statement);

// "name" with inner quotes doubled: an identifier from a file, safe in SQL.
std::string quoted_name(std::string_view name);

}  // namespace feactl::dump
