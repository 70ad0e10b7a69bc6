#pragma once

#include <string>
#include <string_view>

namespace qor::rpc4 {

// Appends `text` as a quoted JSON string. The result is valid JSON whatever
// bytes `text` holds: well-formed UTF-8 is kept as it is, control characters
// are escaped, and every byte that is not part of a well-formed UTF-8 sequence
// is written as the code point of the same value (\u0080 to \u00ff), so error
// messages naming odd file names still reach the caller readable.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qor::rpc4
