/*
 * Copies text byte by byte, replacing line breaks and other control bytes with escapes; a tab
 * (0x09) becomes \x09 and DEL becomes \x7f.
 */
#include "qor/log/escaped.h"

namespace qor::log {

std::string escape_control_characters(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so UTF-8 bytes never test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      escaped += "\\x";
      escaped += hex[byte >> 4];
      escaped += hex[byte & 0xf];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace qor::log
