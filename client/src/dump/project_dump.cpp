/*
 * Writes a whole SQLite project file as one JSON document: its format, its schema, its
 * AUTOINCREMENT counters and every table's rows in rowid order. All reads happen inside one
 * read-only transaction, so every part describes the same state of the file. Text builds up in one
 * string that dump_project and each TableWriter share, and it goes to the stream whenever it
 * passes flush_size. A row's raw blob is shown as a decoded record of the table's kinds; other
 * columns appear as their stored values.
 */
#include "project_dump.h"

#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "json_layout.h"
#include "record_kinds.h"
#include "sqlite_handles.h"
#include "stored_value.h"

namespace feactl::dump {
namespace {

// Text is handed to the stream in pieces of about this size.
constexpr std::size_t flush_size = 1 << 20;

struct SchemaEntry {
  std::string type;
  std::string name;
  std::string sql;
};

std::vector<SchemaEntry> read_schema(sqlite3* database) {
  // Leaves out SQLite's own objects and entries without SQL text; the escape makes '_' a literal
  // character rather than a wildcard.
  const Statement statement = prepare(database,
                                      "SELECT type, name, sql FROM sqlite_master "
                                      "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                      "ORDER BY rowid");
  std::vector<SchemaEntry> entries;
  while (step(database, statement.get())) {
    const auto text = [&](int column) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column)));
    };
    entries.push_back({text(0), text(1), text(2)});
  }
  return entries;
}

void append_schema(std::string& out, const std::vector<SchemaEntry>& schema) {
  out += "  \"schema\": [";
  for (std::size_t i = 0; i < schema.size(); ++i) {
    out += i ? ",\n    {\"type\": " : "\n    {\"type\": ";
    append_json_string(out, schema[i].type);
    out += ", \"name\": ";
    append_json_string(out, schema[i].name);
    out += ", \"sql\": ";
    append_json_string(out, schema[i].sql);
    out += '}';
  }
  // An empty schema is written as [] on the same line.
  out += schema.empty() ? "],\n" : "\n  ],\n";
}

void append_sequences(std::string& out, sqlite3* database) {
  out += "  \"sequences\": {";
  bool first = true;
  // sqlite_sequence exists only once a table uses AUTOINCREMENT, so without it the object stays
  // empty.
  const bool exists = sqlite3_table_column_metadata(database, nullptr, "sqlite_sequence", "seq", nullptr,
                                                    nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (exists) {
    const Statement statement = prepare(database, "SELECT name, seq FROM sqlite_sequence ORDER BY rowid");
    while (step(database, statement.get())) {
      out += first ? "\n    " : ",\n    ";
      first = false;
      // Each table name becomes a key and its counter the value.
      append_stored_value(out, statement.get(), 0);
      out += ": ";
      append_stored_value(out, statement.get(), 1);
    }
  }
  out += first ? "},\n" : "\n  },\n";
}

// {"Kind": <json>} or a variant of it (see project_dump.h). The first kind
// that rebuilds the bytes exactly wins; else the first that decodes at all.
void append_record(std::string& out, std::span<const RecordKind> kinds, std::span<const std::uint8_t> bytes,
                   int indent) {
  const RecordKind* decoded_kind = nullptr;
  DecodedRecord decoded;
  std::string first_error;
  for (const RecordKind& kind : kinds) {
    try {
      DecodedRecord record = kind.decode(bytes);
      // The first kind that decodes is kept until an exact one replaces it: with A inexact and B
      // exact, B wins; with only inexact kinds, the first one wins.
      if (!decoded_kind || record.exact) {
        decoded_kind = &kind;
        decoded = std::move(record);
      }
      if (decoded.exact) break;
    } catch (const std::exception& e) {
      // Only the first failure message is kept, for the case where no kind decodes.
      if (first_error.empty()) first_error = e.what();
    }
  }
  out += '{';
  if (decoded_kind) {
    append_json_string(out, decoded_kind->name);
    out += ": ";
    // A negative indent selects the one-line layout.
    if (indent < 0) append_one_line(out, decoded.json);
    else append_expanded(out, decoded.json, indent);
    // An exact decode stands alone; an inexact one also carries the bytes, and an undecodable
    // record gets the bytes and the first error.
    if (decoded.exact) return out += '}', void();
    out += ", ";
  }
  out += R"("bytes": ")";
  out += to_base64(bytes);
  out += '"';
  if (!decoded_kind) {
    out += R"(, "undecodable": )";
    append_json_string(out, first_error);
  }
  out += '}';
}

class TableWriter {
 public:
  TableWriter(sqlite3* database, const std::string& table, std::ostream& out, std::string& text)
      : database_(database),
        kinds_(record_kinds_of(table)),
        large_rows_(has_large_rows(table)),
        statement_(prepare(database, "SELECT * FROM " + quoted_name(table) + " ORDER BY rowid")),
        out_(out),
        text_(text) {
    // Keys are built once per table, already quoted and with their colon, so each row only appends
    // them.
    for (int i = 0; i < sqlite3_column_count(statement_.get()); ++i) {
      std::string key;
      append_json_string(key, sqlite3_column_name(statement_.get(), i));
      keys_.push_back(key + ": ");
    }
  }

  void write_rows() {
    bool first = true;
    while (step(database_, statement_.get())) {
      text_ += first ? "\n      " : ",\n      ";
      first = false;
      large_rows_ ? append_expanded_row() : append_row_on_one_line();
      // Flushing between rows writes out everything so far, including the header that dump_project
      // put in the shared string, so the output keeps its order.
      if (text_.size() >= flush_size) flush();
    }
    // With no rows, the "[" that dump_project wrote closes as [].
    text_ += first ? "]" : "\n    ]";
  }

 private:
  bool holds_record(int column) const {
    // A column holds a record only if the table has kinds, the column is named raw and this row's
    // value is a blob; any other value is written as a plain stored value.
    return !kinds_.empty() && keys_[column] == "\"raw\": " &&
           sqlite3_column_type(statement_.get(), column) == SQLITE_BLOB;
  }

  void append_value(int column, int indent) {
    if (!holds_record(column)) return append_stored_value(text_, statement_.get(), column);
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), column));
    append_record(text_, kinds_, {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))},
                  indent);
  }

  void append_row_on_one_line() {
    text_ += '{';
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i) text_ += ", ";
      text_ += keys_[i];
      append_value(static_cast<int>(i), -1);
    }
    text_ += '}';
  }

  void append_expanded_row() {
    text_ += '{';
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      text_ += i ? ",\n        " : "\n        ";
      text_ += keys_[i];
      // Indent 8 matches the eight blanks the key is written at.
      append_value(static_cast<int>(i), 8);
    }
    text_ += "\n      }";
  }

  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

  sqlite3* database_;
  std::span<const RecordKind> kinds_;
  bool large_rows_;
  Statement statement_;
  std::vector<std::string> keys_;  // each column's name as a JSON key, with its colon
  std::ostream& out_;
  std::string& text_;
};

}  // namespace

void dump_project(const std::string& project_file, std::ostream& out) {
  const Database database = open_database(project_file, SQLITE_OPEN_READONLY);
  // One transaction covers all reads, so the schema, sequences and rows agree.
  execute(database.get(), "BEGIN");
  const std::vector<SchemaEntry> schema = read_schema(database.get());
  // A file with no schema entries is refused rather than dumped as empty.
  if (schema.empty()) throw std::runtime_error(project_file + " is no project: it holds no table");

  std::string text = "{\n  \"format\": ";
  append_json_string(text, dump_format);
  text += ",\n";
  append_schema(text, schema);
  append_sequences(text, database.get());
  text += "  \"tables\": {";
  bool first = true;
  for (const SchemaEntry& entry : schema) {
    // Only tables have rows; indexes, views and triggers appear only in the schema.
    if (entry.type != "table") continue;
    text += first ? "\n    " : ",\n    ";
    first = false;
    append_json_string(text, entry.name);
    text += ": [";
    // The writer appends to text and may flush it to out; its statement lives only for this table.
    TableWriter(database.get(), entry.name, out, text).write_rows();
  }
  text += "\n  }\n}\n";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  execute(database.get(), "COMMIT");
  // Stream failures are checked once, after the last write.
  if (!out) throw std::runtime_error("cannot write the dump");
}

}  // namespace feactl::dump
