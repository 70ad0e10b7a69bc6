// Runs one schema entry of a dump. The entry is text from a file, so it runs
// under an authorizer that lets it create the one object it names, of the
// type it names, and do nothing else: no second statement, no ATTACH of
// another file, no PRAGMA, no change to any row.
#pragma once

#include <string>

#include <sqlite3.h>

namespace feactl::dump {

// Throws std::runtime_error when the statement is refused or fails.
void create_schema_object(sqlite3* database, const std::string& type, const std::string& name,
                          const std::string& sql);

}  // namespace feactl::dump
