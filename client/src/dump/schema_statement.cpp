/*
 * Creates one schema object from a dump's SQL under an SQLite authorizer that is installed only
 * for that statement. Expected tells the authorizer which create action and which object name to
 * allow. It lives on create_schema_object's stack, and the authorizer is removed before that
 * function returns or throws, except when the type is unknown, which throws before anything is
 * installed. The statement is prepared with its tail kept, so a second statement is refused before
 * anything is stepped.
 */
#include "schema_statement.h"

#include <stdexcept>
#include <string_view>

#include "sqlite_handles.h"

namespace feactl::dump {
namespace {

struct Expected {
  int create_code;
  // A reference to the caller's string, valid only while create_schema_object runs.
  const std::string& name;
};

int create_code_of(const std::string& type) {
  if (type == "table") return SQLITE_CREATE_TABLE;
  if (type == "index") return SQLITE_CREATE_INDEX;
  if (type == "view") return SQLITE_CREATE_VIEW;
  if (type == "trigger") return SQLITE_CREATE_TRIGGER;
  throw std::runtime_error("unknown schema type \"" + type + "\"");
}

bool is_schema_table(const char* table) {
  return table && (std::string_view(table) == "sqlite_master" || std::string_view(table) == "sqlite_schema");
}

// What creating one object takes: SQLite records it in sqlite_master, reads
// the columns an index or a view names, builds an index (the implicit ones of
// UNIQUE columns too), and makes sqlite_sequence for the first AUTOINCREMENT.
int authorize(void* context, int action, const char* first, const char*, const char* database, const char*) {
  const auto& expected = *static_cast<const Expected*>(context);
  // Actions on any database other than main (temp, or an attached file) are refused; a null
  // database name passes.
  if (database && std::string_view(database) != "main") return SQLITE_DENY;
  switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_REINDEX:
      return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
      // Writes go only to the schema table, where SQLite records the new object.
      return is_schema_table(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_INDEX:
      // A table's UNIQUE or PRIMARY KEY constraints create sqlite_autoindex_ indexes, which are
      // allowed only while a table is being created. Every other index falls through to the name
      // check.
      if (expected.create_code == SQLITE_CREATE_TABLE && std::string_view(first).starts_with("sqlite_autoindex_"))
        return SQLITE_OK;
      [[fallthrough]];
    case SQLITE_CREATE_TABLE:
      if (action == SQLITE_CREATE_TABLE && expected.create_code == SQLITE_CREATE_TABLE &&
          std::string_view(first) == "sqlite_sequence")
        return SQLITE_OK;
      [[fallthrough]];
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
      // For example, an entry of type index named i allows only SQLITE_CREATE_INDEX on i; a CREATE
      // TABLE under that entry is refused.
      return action == expected.create_code && first && expected.name == first ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

// A trailing semicolon or whitespace after the statement is accepted; any other text, a comment
// included, counts as more SQL.
bool only_blanks(const char* tail) {
  for (; *tail; ++tail)
    if (*tail != ' ' && *tail != '\n' && *tail != '\r' && *tail != '\t' && *tail != ';') return false;
  return true;
}

}  // namespace

void create_schema_object(sqlite3* database, const std::string& type, const std::string& name,
                          const std::string& sql) {
  const Expected expected{create_code_of(type), name};
  sqlite3_set_authorizer(database, authorize, const_cast<Expected*>(&expected));
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int prepared = sqlite3_prepare_v2(database, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
  // SQL that is blank, or only a comment, prepares to a null statement, which is reported as "no
  // statement".
  Statement statement(raw);
  std::string error;
  if (prepared != SQLITE_OK) error = sqlite3_errmsg(database);
  else if (!statement) error = "no statement";
  else if (!only_blanks(tail)) error = "more than one statement";
  else if (sqlite3_step(statement.get()) != SQLITE_DONE) error = sqlite3_errmsg(database);
  statement.reset();
  sqlite3_set_authorizer(database, nullptr, nullptr);
  if (!error.empty()) throw std::runtime_error("cannot create " + type + " " + name + ": " + error);
}

}  // namespace feactl::dump
