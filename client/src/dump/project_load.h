// Builds a project file from a dump (project_dump.h): the same schema, the
// same rows with the same values and types, the same `raw` bytes, the same
// AUTOINCREMENT counters, so that dumping the new file gives the same dump.
//
// A record given only as JSON is encoded as the server encodes it; one with
// "bytes" beside its JSON is stored as those bytes, once its JSON has been
// found to say the same as they do (an edit of one without the other is
// refused rather than silently lost).
#pragma once

#include <string>

namespace feactl::dump {

// The new file appears whole or not at all, and never replaces a file. A
// fault in the dump is refused with std::runtime_error naming the dump's line
// and the path of the value, e.g. "d.json:120: tables/node/7/raw/FENode:
// Invalid JSON at offset 12: expected a number".
void load_project(const std::string& dump_file, const std::string& new_file);

}  // namespace feactl::dump
