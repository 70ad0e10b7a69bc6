// Text from outside the process (a file name a caller chose, a query, a URL)
// put into a log line. A sink ends a record at a line break, so such text
// unescaped could end the line and forge the next one; escaped, every record
// stays one line however the text was made.
#pragma once

#include <string>
#include <string_view>

namespace qor::log {

// `text` with "\n" for a line feed, "\r" for a carriage return and "\xNN"
// (two lower-case hex digits) for every other control character (below 0x20,
// and 0x7f). Everything else, UTF-8 included, is kept as it is.
std::string escape_control_characters(std::string_view text);

}  // namespace qor::log
