// The dump's JSON form of a value stored in a column, chosen so that the load
// stores it again with the same SQLite type and the same bytes:
//
//   NULL                   null
//   INTEGER                12
//   REAL                   1.5, 2.0 (always with a point or an exponent, so
//                          that it reads back as REAL), {"real": "Infinity"}
//                          or {"real": "-Infinity"} (SQLite stores no NaN)
//   TEXT                   "text", or {"text_bytes": "<base64>"} for text
//                          that is not UTF-8, which JSON cannot carry
//   BLOB                   {"bytes": "<base64>"}; a record in a `raw` column
//                          is written by the dump itself (project_dump.cpp)
//
// Numbers are written in the shortest form that reads back to the same value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace feactl::dump {

void append_stored_value(std::string& out, sqlite3_stmt* row, int column);

// A JSON string; bytes that are not UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view text);
bool is_utf8(std::string_view text);

std::string to_base64(std::span<const std::uint8_t> bytes);
// Throws std::invalid_argument for text that is not Base64.
std::vector<std::uint8_t> from_base64(std::string_view text);

}  // namespace feactl::dump
