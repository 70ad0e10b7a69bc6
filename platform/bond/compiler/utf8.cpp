/*
 * Converts between Unicode code points and UTF-8 bytes for the compiler. append_utf8 encodes one
 * code point in one to four bytes. utf8_to_code_points decodes a whole byte string and refuses
 * malformed, overlong, surrogate and out-of-range sequences.
 */
#include "utf8.h"

namespace bondc {

bool is_valid_code_point(uint32_t code_point) {
  return code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

// U+00E9 becomes 0xC3 0xA9: 0xC0 | (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F).
void append_utf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Returns false at the first bad sequence; out keeps the code points appended before it.
bool utf8_to_code_points(const std::string& bytes, std::u32string& out) {
  for (size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte's high bits give the count of continuation bytes: 110xxxxx has one, 1110xxxx
    // two, 11110xxx three. A stray continuation byte or 0xF8 and above gives -1.
    int continuation = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2
                                    : (lead >> 3) == 0x1E   ? 3 : -1;
    // The sequence's last byte, at i + continuation, must lie inside the string, or the sequence
    // is truncated.
    if (continuation < 0 || i + continuation >= bytes.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for sequences of two, three
    // or four bytes.
    uint32_t code_point = continuation == 0 ? lead : lead & (0x3F >> continuation);
    for (int k = 1; k <= continuation; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // These are the smallest values each length may encode. C0 80 decodes to 0, which is below
    // 0x80, so the overlong form is refused.
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code_point < kSmallest[continuation] || !is_valid_code_point(code_point)) return false;
    out += code_point;
    i += continuation + 1;
  }
  return true;
}

}  // namespace bondc
