// Which message a table's `raw` column holds, and the three conversions the
// dump and the load need for each: stored bytes to Simple JSON, JSON back to
// stored bytes, and JSON to its canonical form.
//
// A record's decoded form is "exact" when the bytes rebuilt from its JSON are
// the stored bytes. Most are; a record keeps its bytes beside the JSON when
// not: a NaN with a sign or payload (JSON has one NaN), text that is not
// UTF-8, fields the message does not know, or an encoding this system would
// not have written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace feactl::dump {

struct DecodedRecord {
  std::string json;  // compact Simple JSON, as the server writes it
  bool exact = false;
};

struct RecordKind {
  const char* name;  // the message's short name, e.g. "Entity"
  // Throws the decoder's exception when the bytes are not this message.
  DecodedRecord (*decode)(std::span<const std::uint8_t> bytes);
  // Throws bond::CoreException for JSON that is not this message.
  std::vector<std::uint8_t> (*encode)(std::string_view json);
  std::string (*canonical_json)(std::string_view json);
};

// The kinds a table's `raw` may hold, in the order they are tried: a cross
// section holds its extended properties until its outline replaces them.
// Empty for a table whose `raw` is no record of this system.
std::span<const RecordKind> record_kinds_of(std::string_view table);

const RecordKind* find_record_kind(std::string_view table, std::string_view name);

// Rows of these tables carry a model object of their own (an entity, a
// material, a section, a view, a flow): few and large, so the dump writes
// them one value a line. All other rows take one line each.
bool has_large_rows(std::string_view table);

}  // namespace feactl::dump
