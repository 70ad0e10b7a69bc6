// A whole project file as one JSON document, for reading, diffing and
// keeping under version control; project_load.h builds the file back from it.
//
//   {
//     "format": "fea-project-dump 1",
//     "schema": [{"type": "table", "name": ..., "sql": ...}, ...],
//     "sequences": {"<table>": <next id counter>, ...},
//     "tables": {"<table>": [<row>, ...], ...}
//   }
//
// Schema entries, sequences and tables keep the file's order of creation;
// rows go in rowid order. A row is an object of its columns (stored_value.h), except
// that a record in a `raw` column appears decoded under its message's name,
// {"Entity": {...}}, in the server's Simple JSON, with "bytes" beside it when
// its JSON would not rebuild it exactly (record_kinds.h), and as bare
// {"bytes": ..., "undecodable": <why>} when it is no such message.
#pragma once

#include <ostream>
#include <string>

namespace feactl::dump {

inline constexpr const char* dump_format = "fea-project-dump 1";

// Reads `project_file` in one read transaction, so the dump is of one
// moment even while a server writes the file; its writers wait meanwhile.
// Throws std::runtime_error for a file SQLite cannot read.
void dump_project(const std::string& project_file, std::ostream& out);

}  // namespace feactl::dump
