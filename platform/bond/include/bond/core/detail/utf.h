// Unicode conversions between std::string (UTF-8), std::wstring (UTF-32 where
// wchar_t is 4 bytes, UTF-16 where it is 2) and the UTF-16 code units that the
// wire carries for wstring.
#pragma once

#include <cstdint>
#include <string>

#include <bond/core/exception.h>

namespace bond::detail {

inline constexpr char32_t replacement_character = 0xFFFD;

inline bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Number of UTF-16 units that `text` encodes to. Values above U+10FFFF have no
// UTF-16 form, so they are refused rather than silently altered.
inline uint64_t utf16_length(const std::wstring& text) {
  if constexpr (sizeof(wchar_t) == 2) {
    return text.size();
  } else {
    uint64_t units = 0;
    for (wchar_t c : text) {
      auto code = static_cast<char32_t>(c);
      if (code > 0x10FFFF) throw CoreException("wstring holds a value that is not a Unicode code point");
      units += code > 0xFFFF ? 2 : 1;
    }
    return units;
  }
}

// Calls emit(unit) for each UTF-16 unit of `text`. Lone surrogates pass
// through unchanged, so a wstring read from the wire is written back as it
// came.
template <typename Emit>
void to_utf16(const std::wstring& text, Emit&& emit) {
  for (wchar_t c : text) {
    auto code = static_cast<char32_t>(c);
    if (sizeof(wchar_t) == 4 && code > 0xFFFF) {
      code -= 0x10000;
      emit(uint16_t(0xD800 + (code >> 10)));
      emit(uint16_t(0xDC00 + (code & 0x3FF)));
    } else {
      emit(uint16_t(code));
    }
  }
}

// Appends UTF-16 `units` to `out`, joining surrogate pairs; a lone surrogate is
// kept as its own value so that nothing read is lost.
inline void append_utf16(const uint16_t* units, size_t count, std::wstring& out) {
  for (size_t i = 0; i < count; ++i) {
    char32_t unit = units[i];
    if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(unit));
  }
}

// Decodes one UTF-8 sequence at `p` (before `end`) and advances past it.
// Returns -1 for an invalid sequence (overlong forms, surrogates and values
// above U+10FFFF included) and then advances one byte.
inline int32_t decode_utf8(const unsigned char*& p, const unsigned char* end) {
  unsigned char lead = *p;
  if (lead < 0x80) { ++p; return lead; }
  int extra;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; code = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; code = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; code = lead & 0x07; }
  else { ++p; return -1; }
  if (end - p <= extra) { ++p; return -1; }
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) { ++p; return -1; }
    code = (code << 6) | (p[i] & 0x3F);
  }
  bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
  if (overlong || is_surrogate(code) || code > 0x10FFFF) { ++p; return -1; }
  p += extra + 1;
  return int32_t(code);
}

inline void append_utf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(char(code));
  } else if (code < 0x800) {
    out.push_back(char(0xC0 | (code >> 6)));
    out.push_back(char(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(char(0xE0 | (code >> 12)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(char(0x80 | (code & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (code >> 18)));
    out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(char(0x80 | (code & 0x3F)));
  }
}

// Code points of a wstring; where wchar_t is UTF-16, pairs are joined. Values
// that are no Unicode scalar (lone surrogates, above U+10FFFF) come out as
// U+FFFD, since text formats cannot carry them.
template <typename Emit>
void wstring_code_points(const std::wstring& text, Emit&& emit) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<char32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      auto low = static_cast<char32_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        emit(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    emit(is_surrogate(code) || code > 0x10FFFF ? replacement_character : code);
  }
}

inline void append_code_point(char32_t code, std::wstring& out) {
  if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
    code -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(code));
  }
}

}  // namespace bond::detail
