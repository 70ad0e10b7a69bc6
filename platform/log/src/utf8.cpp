#include "utf8.h"

namespace qor::log::utf8 {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

decoded escaped(unsigned char byte) {
  return {static_cast<wchar_t>(kEscapeBase + byte), 1};
}

}  // namespace

decoded decode(const char* begin, const char* end) {
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  const std::size_t available = static_cast<std::size_t>(end - begin);
  const unsigned char lead = p[0];
  if (lead < 0x80) return {static_cast<wchar_t>(lead), 1};

  // The range of the second byte is narrower than 80..BF after some leads:
  // that is what rules out overlong forms, surrogates and values beyond
  // U+10FFFF, so that every decoded character has exactly one encoding.
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return escaped(lead);
  }
  if (available < length || p[1] < low || p[1] > high) return escaped(lead);
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(p[i])) return escaped(lead);
    value = (value << 6) | (p[i] & 0x3F);
  }
  return {static_cast<wchar_t>(value), length};
}

std::size_t encode(wchar_t character, char* out) {
  char32_t value = static_cast<char32_t>(character);
  if (value >= kEscapeBase + 0x80 && value <= kEscapeBase + 0xFF) {
    out[0] = static_cast<char>(value - kEscapeBase);
    return 1;
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    value = kReplacement;
  }
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  if (value < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (value >> 12));
    out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (value >> 18));
  out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (value & 0x3F));
  return 4;
}

std::string narrow(std::wstring_view text) {
  std::string result;
  result.reserve(text.size());
  char bytes[kMaxBytes];
  for (wchar_t character : text) {
    result.append(bytes, encode(character, bytes));
  }
  return result;
}

}  // namespace qor::log::utf8
