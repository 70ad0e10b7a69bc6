#include "sql_permissions.h"

#include <sqlite3.h>

namespace tessarin::model::fea {

namespace {

// Built-in functions that reach outside the database: load_extension runs
// code from a file, the two-argument fts3_tokenizer installs a native
// callback. Every other function only computes a value.
bool reaches_outside(const char* function) {
    return function != nullptr &&
           (sqlite3_stricmp(function, "load_extension") == 0 || sqlite3_stricmp(function, "fts3_tokenizer") == 0);
}

// SQLite compiles statements of its own while it compiles some of the
// caller's (creating a table rewrites its row in the schema table, and so does
// the first use of a table-valued pragma function). A statement of the caller
// that writes the schema table is refused by SQLite itself, since the
// defensive flag keeps writable_schema off, so these writes are its own.
bool is_schema_table(const char* table) {
    return table != nullptr &&
           (sqlite3_stricmp(table, "sqlite_master") == 0 || sqlite3_stricmp(table, "sqlite_temp_master") == 0);
}

bool is_temporary(const char* database) { return database != nullptr && sqlite3_stricmp(database, "temp") == 0; }

std::optional<std::string> refusal_when_writing(int action, const char* first, const char* database) {
    // A temporary table or view of the session would hide the project's table
    // of the same name from every later operation, and lose what they write
    // when the project closes. SQLite names "CREATE TABLE temp.x" an ordinary
    // creation, in the temporary database.
    const std::string temporary = std::string("a temporary object: ") + (first ? first : "");
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
        if (is_temporary(database)) return temporary;
        return std::nullopt;
    case SQLITE_ALTER_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VTABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return std::nullopt;
    // A trigger is SQL that runs later, inside the module's own writes,
    // where no time limit applies.
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        return "a trigger";
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_VIEW:
        return temporary;
    default:
        return "an action outside the project's tables";
    }
}

}  // namespace

std::optional<std::string> refusal_of(CallerSqlAccess access, int action, const char* first, const char* second,
                                      const char* database) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return std::nullopt;
    case SQLITE_FUNCTION:
        if (reaches_outside(second)) return std::string("the function ") + second;
        return std::nullopt;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return "attaching or detaching a database";
    case SQLITE_PRAGMA:
        return "a PRAGMA statement";
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return "transaction control";
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (is_schema_table(first)) return std::nullopt;
        break;
    default:
        break;
    }
    if (access == CallerSqlAccess::read_only) return "not a read-only statement";
    return refusal_when_writing(action, first, database);
}

}  // namespace tessarin::model::fea
