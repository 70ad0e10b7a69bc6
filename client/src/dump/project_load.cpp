/*
 * Builds a new project file from the text of a dump. A Loader walks the JSON once with a
 * JsonCursor: it creates each table as its schema entry is read and inserts each row as it is
 * read, while indexes, views and triggers wait in a list until every row is in. After the walk it
 * creates those waiting entries, writes the AUTOINCREMENT counters into sqlite_sequence, and runs
 * a foreign key check that names the first offending row. Every fault is a DumpFault with an
 * offset into the text and, where one is known, a path such as tables/node/7. load_project turns
 * that fault into a runtime_error naming the dump's line, and the whole load runs in one
 * transaction.
 */
#include "project_load.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "file_in_progress.h"
#include "json_cursor.h"
#include "project_dump.h"
#include "record_kinds.h"
#include "schema_statement.h"
#include "sqlite_handles.h"
#include "stored_value.h"

namespace feactl::dump {
namespace {

// One column value in SQLite's own terms. `type` is an SQLITE_ type code and selects which of the
// other fields bind uses; a default Value is NULL.
struct Value {
  int type = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
};

struct LaterEntry {  // an index, view or trigger: made once the rows are in
  std::string type, name, sql, path;
  // The place of the entry in the dump text, used for the fault if creating it fails later.
  std::size_t offset;
};

struct RowPlace {  // to name the row that a foreign key check finds
  std::int64_t rowid;
  // Byte offset of the row's opening brace in the dump text.
  std::size_t offset;
};

struct Table {
  std::string name;
  std::set<std::string> columns;
  std::map<std::string, Statement> inserts;  // by column list
  std::vector<RowPlace> rows;
};

// Reads the whole dump as raw bytes, so fault offsets count the file's bytes as they are.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

class Loader {
 public:
  Loader(std::string_view text, sqlite3* database) : cursor_(text), database_(database) {}

  // "format" must be the first member, and after it the others may come in any order. "tables"
  // must follow "schema", because rows are inserted as soon as they are read and their tables must
  // already exist.
  void load() {
    cursor_.expect('{');
    bool first = true;
    bool schema_read = false;
    while (cursor_.next_item('}', first)) {
      const std::size_t key_offset = cursor_.offset();
      const std::string key = cursor_.read_string();
      cursor_.expect(':');
      if (key == "format") read_format();
      else if (!format_read_) throw DumpFault(key_offset, "not a project dump: it does not begin with \"format\"");
      else if (key == "schema") read_schema(), schema_read = true;
      else if (key == "sequences") read_sequences();
      else if (key == "tables" && schema_read) read_tables();
      else if (key == "tables") throw DumpFault(key_offset, "\"schema\" must come before \"tables\"");
      else throw DumpFault(key_offset, "unknown member \"" + key + "\"");
    }
    cursor_.expect_end();
    // An empty object `{}` reaches this point without a format.
    if (!format_read_) throw DumpFault(0, "not a project dump: it has no \"format\"");
    // Order matters here. Triggers created after the rows do not fire on their inserts. The
    // counters come after the rows because inserting into an AUTOINCREMENT table raises its
    // sqlite_sequence entry, and that would override the dumped counter. The foreign key check
    // sees the finished file.
    create_later_entries();
    write_sequences();
    check_foreign_keys();
  }

 private:
  void read_format() {
    const std::string format = cursor_.read_string();
    // Only the exact format string of project_dump.h is accepted; any other is refused.
    if (format != dump_format) cursor_.fail("not a dump this program reads: format \"" + format + "\"");
    format_read_ = true;
  }

  void read_schema() {
    cursor_.expect('[');
    bool first = true;
    for (std::size_t i = 0; cursor_.next_item(']', first); ++i) {
      const std::string path = "schema/" + std::to_string(i);
      const std::size_t offset = cursor_.offset();
      std::map<std::string, std::string> entry;
      cursor_.expect('{');
      bool first_member = true;
      while (cursor_.next_item('}', first_member)) {
        std::string key = cursor_.read_string();
        cursor_.expect(':');
        if (key != "type" && key != "name" && key != "sql") cursor_.fail("unknown member \"" + key + "\"");
        entry[key] = cursor_.read_string();
      }
      // The map can hold only the three allowed keys, so a size of 3 means each one is present. A
      // key given twice keeps its last value.
      if (entry.size() != 3) throw DumpFault(offset, "needs \"type\", \"name\" and \"sql\"", path);
      // Only tables are created now; everything else waits in later_ until the rows are in.
      if (entry["type"] != "table") {
        later_.push_back({entry["type"], entry["name"], entry["sql"], path, offset});
        continue;
      }
      try {
        create_schema_object(database_, "table", entry["name"], entry["sql"]);
      } catch (const std::runtime_error& e) {
        throw DumpFault(offset, e.what(), path);
      }
      add_table(entry["name"]);
    }
  }

  // Column 1 of a table_info row is the column's name.
  void add_table(const std::string& name) {
    Table& table = tables_[name];
    table.name = name;
    const Statement columns = prepare(database_, "PRAGMA table_info(" + quoted_name(name) + ")");
    while (step(database_, columns.get()))
      table.columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1)));
  }

  // Counters are only collected here; write_sequences stores them after the rows.
  void read_sequences() {
    cursor_.expect('{');
    bool first = true;
    while (cursor_.next_item('}', first)) {
      std::string table = cursor_.read_string();
      cursor_.expect(':');
      Value counter = read_number();
      // A counter written as 7.0 parses as a real and is refused.
      if (counter.type != SQLITE_INTEGER) cursor_.fail("a sequence is an integer");
      sequences_.emplace_back(std::move(table), counter.integer);
    }
  }

  // A schema table with no member here gets no rows. A table named twice is refused, because its
  // rows would go in a second time.
  void read_tables() {
    cursor_.expect('{');
    bool first = true;
    std::set<std::string> read;
    while (cursor_.next_item('}', first)) {
      const std::size_t offset = cursor_.offset();
      const std::string name = cursor_.read_string();
      cursor_.expect(':');
      const auto table = tables_.find(name);
      if (table == tables_.end()) throw DumpFault(offset, "no table \"" + name + "\" in the schema", "tables");
      if (!read.insert(name).second) throw DumpFault(offset, "table \"" + name + "\" appears twice", "tables");
      read_rows(table->second);
    }
  }

  void read_rows(Table& table) {
    cursor_.expect('[');
    bool first = true;
    for (std::size_t i = 0; cursor_.next_item(']', first); ++i) {
      const std::string path = "tables/" + table.name + "/" + std::to_string(i);
      try {
        read_row(table, path);
      } catch (DumpFault& fault) {
        // A fault from deeper down that already names a finer path, such as a record's, keeps that
        // path.
        if (fault.path.empty()) fault.path = path;
        throw;
      }
    }
  }

  void read_row(Table& table, const std::string& path) {
    cursor_.expect('{');
    // expect has already consumed the brace, so one byte back is the start of the row.
    const std::size_t offset = cursor_.offset() - 1;
    std::vector<std::string> names;
    std::vector<Value> values;
    bool first = true;
    while (cursor_.next_item('}', first)) {
      std::string column = cursor_.read_string();
      cursor_.expect(':');
      if (!table.columns.contains(column)) cursor_.fail("no column \"" + column + "\" in " + table.name);
      // A repeated column is refused here rather than passed to SQLite in the column list.
      for (const std::string& name : names)
        if (name == column) cursor_.fail("column \"" + column + "\" appears twice");
      values.push_back(read_value(table.name, column, path + "/" + column));
      names.push_back(std::move(column));
    }
    // Columns the row omits take the table's defaults, because the INSERT names only the columns
    // given.
    insert(table, names, values, offset, path);
  }

  void insert(Table& table, const std::vector<std::string>& names, const std::vector<Value>& values,
              std::size_t offset, const std::string& path) {
    // The column names are joined with NUL bytes, e.g. a then b gives "a\0b\0". Rows naming the
    // same columns in the same order share one prepared statement; a different order gets its own.
    std::string key;
    for (const std::string& name : names) key += name + '\0';
    auto [place, added] = table.inserts.try_emplace(key);
    if (added) {
      std::string sql = "INSERT INTO " + quoted_name(table.name);
      if (names.empty()) {
        // A row written as {} inserts a row of all defaults.
        sql += " DEFAULT VALUES";
      } else {
        std::string marks;
        for (std::size_t i = 0; i < names.size(); ++i) {
          sql += (i ? ", " : " (") + quoted_name(names[i]);
          marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
      }
      place->second = prepare(database_, sql);
    }
    sqlite3_stmt* statement = place->second.get();
    // Text and blobs are bound SQLITE_STATIC, so `values` must stay alive through the step. Every
    // later use of the statement rebinds all of its parameters before stepping.
    for (std::size_t i = 0; i < values.size(); ++i) bind(statement, static_cast<int>(i) + 1, values[i]);
    const int status = sqlite3_step(statement);
    // The reset happens whatever the status, so the cached statement is left ready for the next
    // row.
    sqlite3_reset(statement);
    if (status != SQLITE_DONE) throw DumpFault(offset, sqlite3_errmsg(database_), path);
    // The rowid SQLite assigned lets a foreign key violation, which reports rowids, be traced back
    // to this row's place in the dump.
    table.rows.push_back({sqlite3_last_insert_rowid(database_), offset});
  }

  // Any type code other than the four storage classes binds NULL, which covers the default Value.
  static void bind(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.type) {
      case SQLITE_INTEGER:
        sqlite3_bind_int64(statement, index, value.integer);
        return;
      case SQLITE_FLOAT:
        sqlite3_bind_double(statement, index, value.real);
        return;
      case SQLITE_TEXT:
        sqlite3_bind_text64(statement, index, value.text.data(), value.text.size(), SQLITE_STATIC, SQLITE_UTF8);
        return;
      case SQLITE_BLOB:
        sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
        return;
      default:
        sqlite3_bind_null(statement, index);
    }
  }

  // The first character picks the form: an object is a tagged value or a record, a string is text,
  // and a number is an integer or a real. Anything else must be the literal null.
  Value read_value(const std::string& table, const std::string& column, const std::string& path) {
    const char c = cursor_.peek();
    Value value;
    if (c == '{') return read_tagged_value(table, column, path);
    if (c == '"') {
      value.type = SQLITE_TEXT;
      value.text = cursor_.read_string();
      return value;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return read_number();
    if (!cursor_.read_literal("null")) cursor_.fail("expected a column value");
    return value;
  }

  // A number JsonCursor reports as integral must fit in int64. For example, 9223372036854775808 is
  // refused; it is not turned into a real.
  Value read_number() {
    bool integral;
    const std::string_view text = cursor_.read_number(integral);
    Value value;
    std::from_chars_result result;
    if (integral) {
      value.type = SQLITE_INTEGER;
      result = std::from_chars(text.data(), text.data() + text.size(), value.integer);
    } else {
      value.type = SQLITE_FLOAT;
      result = std::from_chars(text.data(), text.data() + text.size(), value.real);
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
      throw DumpFault(cursor_.offset() - text.size(), "number out of range: " + std::string(text));
    return value;
  }

  // The object forms of stored_value.h and of records.
  Value read_tagged_value(const std::string& table, const std::string& column, const std::string& path) {
    // Members are collected first and judged afterwards. A record name counts only in a `raw`
    // column, and only once. bytes, real, text_bytes and undecodable may each appear once. A
    // record becomes its encoded bytes, a lone "real" is an infinity, a lone "text_bytes" is text,
    // and "bytes" (with or without "undecodable") is a blob. Any other combination is refused.
    const std::size_t offset = cursor_.offset();
    // Outside a `raw` column the span is empty, so a key like "Entity" is an unexpected member
    // there.
    const std::span<const RecordKind> kinds = column == "raw" ? record_kinds_of(table) : std::span<const RecordKind>();
    std::map<std::string, std::string> tags;
    const RecordKind* kind = nullptr;
    std::string_view record;
    std::size_t record_offset = 0;
    cursor_.expect('{');
    bool first = true;
    while (cursor_.next_item('}', first)) {
      std::string key = cursor_.read_string();
      cursor_.expect(':');
      if (const RecordKind* found = find_record_kind(table, key); found && !kinds.empty() && !kind) {
        kind = found;
        record_offset = cursor_.offset();
        // The record's JSON is kept as unparsed text for the kind's own converter, and
        // record_offset marks where it starts.
        record = cursor_.read_value_text();
      } else if ((key == "bytes" || key == "real" || key == "text_bytes" || key == "undecodable") &&
                 !tags.contains(key)) {
        tags[key] = cursor_.read_string();
      } else {
        cursor_.fail("unexpected member \"" + key + "\" in a value of " + table + "." + column);
      }
    }
    // Faults found after the object has been read point at its opening brace.
    const auto fault = [&](const std::string& what) { return DumpFault(offset, what, path); };
    Value value;
    if (kind) {
      if (tags.contains("real") || tags.contains("text_bytes")) throw fault("a record is bytes, not a number or text");
      value.type = SQLITE_BLOB;
      value.bytes = record_bytes(*kind, record, record_offset, tags, path + "/" + kind->name);
    } else if (tags.size() == 1 && tags.contains("real")) {
      value.type = SQLITE_FLOAT;
      // Finite reals are plain JSON numbers; only the infinities, which JSON cannot write, take
      // this form.
      if (tags["real"] == "Infinity") value.real = std::numeric_limits<double>::infinity();
      else if (tags["real"] == "-Infinity") value.real = -std::numeric_limits<double>::infinity();
      else throw fault("\"real\" is \"Infinity\" or \"-Infinity\"");
    } else if (tags.size() == 1 && tags.contains("text_bytes")) {
      value.type = SQLITE_TEXT;
      const auto bytes = base64_or_fault(tags["text_bytes"], offset, path);
      // text_bytes carries text that is not UTF-8, and it is stored byte for byte.
      value.text.assign(bytes.begin(), bytes.end());
    } else if (tags.contains("bytes") && !tags.contains("real") && !tags.contains("text_bytes")) {
      value.type = SQLITE_BLOB;
      value.bytes = base64_or_fault(tags["bytes"], offset, path);
    } else {
      throw fault("not a value of " + table + "." + column);
    }
    return value;
  }

  static std::vector<std::uint8_t> base64_or_fault(const std::string& text, std::size_t offset,
                                                   const std::string& path) {
    try {
      return from_base64(text);
    } catch (const std::invalid_argument&) {
      throw DumpFault(offset, "\"bytes\" are not Base64", path);
    }
  }

  // Without kept bytes, the JSON is encoded afresh. With kept bytes, those bytes are stored
  // unchanged, but only if they decode as this kind and their decoded JSON equals the written JSON
  // in canonical form. Other exceptions from the converters become a DumpFault at the record;
  // DumpFaults pass through untouched.
  static std::vector<std::uint8_t> record_bytes(const RecordKind& kind, std::string_view json, std::size_t offset,
                                                const std::map<std::string, std::string>& tags,
                                                const std::string& path) {
    const auto kept = tags.find("bytes");
    try {
      if (kept == tags.end()) return kind.encode(json);
      std::vector<std::uint8_t> bytes = base64_or_fault(kept->second, offset, path);
      std::string stored_json;
      try {
        stored_json = kind.decode(bytes).json;
      } catch (const std::exception& e) {
        throw DumpFault(offset, std::string("the kept bytes are no ") + kind.name + ": " + e.what(), path);
      }
      // Both sides are compared in the form the converter writes, so the layout of the written
      // JSON is not counted as a difference.
      if (kind.canonical_json(json) != stored_json)
        throw DumpFault(offset, "the record differs from its kept bytes; remove \"bytes\" to store the record as written",
                        path);
      return bytes;
    } catch (const DumpFault&) {
      throw;
    } catch (const std::exception& e) {
      throw DumpFault(offset, e.what(), path);
    }
  }

  // The entries are created in the order the schema listed them.
  void create_later_entries() {
    for (const LaterEntry& entry : later_) {
      try {
        create_schema_object(database_, entry.type, entry.name, entry.sql);
      } catch (const std::runtime_error& e) {
        throw DumpFault(entry.offset, e.what(), entry.path);
      }
    }
  }

  // sqlite_sequence exists only once a table with AUTOINCREMENT has been created, so its metadata
  // shows whether one was. Its rows, raised by the inserts to each table's largest rowid, are all
  // replaced by the dumped counters. This way a counter above the largest kept rowid survives.
  void write_sequences() {
    const bool kept = sqlite3_table_column_metadata(database_, nullptr, "sqlite_sequence", "seq", nullptr, nullptr,
                                                    nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!kept) {
      if (!sequences_.empty()) throw DumpFault(0, "sequences, but no table counts with AUTOINCREMENT", "sequences");
      return;
    }
    execute(database_, "DELETE FROM sqlite_sequence");
    const Statement statement = prepare(database_, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
    for (const auto& [table, counter] : sequences_) {
      sqlite3_bind_text64(statement.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_int64(statement.get(), 2, counter);
      step(database_, statement.get());
      sqlite3_reset(statement.get());
    }
  }

  // Only the first violation is reported. Its rowid is looked up among the table's inserted rows
  // to give that row's dump path and offset. A rowid not found there points at the table as a
  // whole, at offset 0.
  void check_foreign_keys() {
    const Statement check = prepare(database_, "PRAGMA foreign_key_check");
    if (!step(database_, check.get())) return;
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::int64_t rowid = sqlite3_column_int64(check.get(), 1);
    const std::string parent = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 2));
    const std::vector<RowPlace>& rows = tables_.at(table).rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].rowid == rowid)
        throw DumpFault(rows[i].offset, "refers to a row that table " + parent + " does not hold",
                        "tables/" + table + "/" + std::to_string(i));
    }
    throw DumpFault(0, "a row refers to a row that table " + parent + " does not hold", "tables/" + table);
  }

  JsonCursor cursor_;
  sqlite3* database_;
  // Set by read_format; until it is set, load refuses every other member.
  bool format_read_ = false;
  // Only tables created from the schema appear here, so rows for any other name are refused.
  std::map<std::string, Table> tables_;
  std::vector<LaterEntry> later_;
  // The counters in dump order, written by write_sequences.
  std::vector<std::pair<std::string, std::int64_t>> sequences_;
};

}  // namespace

void load_project(const std::string& dump_file, const std::string& new_file) {
  // An existing new_file is refused before the dump is even read.
  if (std::filesystem::exists(new_file)) throw std::runtime_error(new_file + " exists already");
  const std::string text = read_file(dump_file);
  FileInProgress file(new_file);
  {
    const Database database = open_database(file.path().string(), SQLITE_OPEN_READWRITE);
    // The file is thrown away whole on any failure, so it needs no journal
    // and no syncing while it is built; it is synced once, before it moves.
    execute(database.get(), "PRAGMA journal_mode = OFF");
    execute(database.get(), "PRAGMA synchronous = OFF");
    execute(database.get(), "BEGIN");
    try {
      Loader(text, database.get()).load();
    } catch (const DumpFault& fault) {
      // The fault's byte offset becomes a line of the dump, followed by the path and the message,
      // as in the example in project_load.h.
      std::string where = dump_file + ":" + std::to_string(line_of(text, fault.offset)) + ": ";
      if (!fault.path.empty()) where += fault.path + ": ";
      throw std::runtime_error(where + fault.what());
    }
    execute(database.get(), "COMMIT");
    execute(database.get(), "PRAGMA journal_mode = DELETE");
  }
  // Reached only after COMMIT, so a throw anywhere above leaves new_file absent.
  file.place_new();
}

}  // namespace feactl::dump
