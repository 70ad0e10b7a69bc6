#include "utf8.h"

#include <cstdint>
#include <cstring>

namespace qor::log::utf8 {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

constexpr int kChunk = 8;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the kChunk bytes are all ASCII.
bool isAscii(const unsigned char (&chunk)[kChunk]) {
  std::uint64_t bytes;
  std::memcpy(&bytes, chunk, sizeof bytes);
  return (bytes & 0x8080808080808080u) == 0;
}

// Whether the kChunk characters are all ASCII.
bool isAscii(const char32_t (&chunk)[kChunk]) {
  char32_t any = 0;
  for (char32_t character : chunk) any |= character;
  return any < 0x80;
}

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

// Log text is almost all ASCII, so both directions size the output for the
// worst case once, write into it directly and take ASCII eight characters at
// a time: a push_back or a full decode per character would cost more than all
// the rest of writing a line.

void append_narrow(std::wstring_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size() * kMaxBytes);
  char* next = out.data() + start;
  const wchar_t* p = text.data();
  const wchar_t* const end = p + text.size();
  // Chunks are copied to a local array first: the output could alias the
  // input as far as the compiler knows, which would keep it from converting
  // a chunk in a few instructions.
  char32_t chunk[kChunk];
  while (p != end) {
    if (end - p >= kChunk) {
      std::memcpy(chunk, p, sizeof chunk);
      if (isAscii(chunk)) {
        for (int i = 0; i < kChunk; ++i) next[i] = static_cast<char>(chunk[i]);
        p += kChunk;
        next += kChunk;
        continue;
      }
    }
    next += encode(*p++, next);
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

std::string narrow(std::wstring_view text) {
  std::string result;
  append_narrow(text, result);
  return result;
}

std::wstring widen(std::string_view text) {
  // No character takes fewer than one byte.
  std::wstring result(text.size(), L'\0');
  wchar_t* next = result.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  unsigned char chunk[kChunk];  // see append_narrow
  while (p != end) {
    if (end - p >= kChunk) {
      std::memcpy(chunk, p, sizeof chunk);
      if (isAscii(chunk)) {
        for (int i = 0; i < kChunk; ++i) next[i] = static_cast<wchar_t>(chunk[i]);
        p += kChunk;
        next += kChunk;
        continue;
      }
    }
    if (static_cast<unsigned char>(*p) < 0x80) {
      *next++ = static_cast<wchar_t>(*p++);
    } else {
      const decoded d = decode(p, end);
      *next++ = d.character;
      p += d.bytes;
    }
  }
  result.resize(static_cast<std::size_t>(next - result.data()));
  return result;
}

}  // namespace qor::log::utf8
