// UTF-8 between the narrow text the system streams and the wide text of log
// records (UTF-32 on this platform).
//
// Any byte string survives the trip to wide text and back unchanged: a byte
// that does not begin a valid UTF-8 sequence travels as the code point
// U+DC00 + byte, a lone surrogate that valid UTF-8 never decodes to, and is
// written back as that byte. Other text that cannot be written (other lone
// surrogates, values beyond U+10FFFF) becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::log::utf8 {

inline constexpr std::size_t kMaxBytes = 4;

struct decoded {
  wchar_t character;
  std::size_t bytes;  // how many bytes it took, at least 1
};

// Decodes the character at the start of the non-empty range [begin, end). A
// sequence cut off by `end` is taken as invalid bytes: the log streams always
// hand over whole texts, never pieces of one.
decoded decode(const char* begin, const char* end);

// Writes `character` to `out`, which has room for kMaxBytes; returns the
// number of bytes written.
std::size_t encode(wchar_t character, char* out);

// Appends `text` to `out` as UTF-8.
void append_narrow(std::wstring_view text, std::string& out);
std::string narrow(std::wstring_view text);

std::wstring widen(std::string_view text);

}  // namespace qor::log::utf8
