// Simple JSON reader: a strict tokenizer over UTF-8 JSON text. Anything that
// is not valid JSON (invalid UTF-8 included) fails with CoreException naming
// the byte offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <bond/core/detail/utf.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>

namespace bond {

template <typename Buffer>
class SimpleJsonReader {
 public:
  // input_ is declared before the pointers, so it is set first, and p_, begin_ and end_ point into
  // the buffer the reader holds.
  explicit SimpleJsonReader(const Buffer& input)
      : input_(input), p_(input_.data()), begin_(p_), end_(p_ + input_.length()) {}

  // The next significant character, or 0 at the end of the input.
  char Peek() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    // Returning 0 marks the end of the input, which SkipValue and ExpectEnd check for.
    return p_ < end_ ? char(*p_) : 0;
  }

  void Expect(char c) {
    // Whitespace before c is skipped, so the failure offset is that of the unexpected character.
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++p_;
  }

  bool Consume(char c) {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }

  // Walks the members of an object or the elements of an array: call after
  // the opening bracket; false once the closing one is consumed.
  bool NextItem(char close, bool& first) {
    // Trace of "[1,2]": after '[', the first call finds no ']' and needs no comma, the second
    // needs ',', and the third consumes ']' and returns false. For "[]" it returns false at once,
    // while "[1 2]" fails at Expect(',').
    if (Consume(close)) return false;
    if (!first) Expect(',');
    first = false;
    return true;
  }

  void ExpectEnd() {
    // Only whitespace may follow the top-level value.
    if (Peek() != 0) Fail("unexpected text after the value");
  }

  bool ReadLiteral(std::string_view word) {
    Peek();
    // Bytes are compared exactly, so "True", or "nul" at the end of the input, returns false and
    // consumes nothing.
    if (size_t(end_ - p_) < word.size() || std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  // A number token that follows the JSON grammar; `integral` tells whether
  // it has neither fraction nor exponent.
  std::string_view ReadNumber(bool& integral) {
    Peek();
    const uint8_t* start = p_;
    integral = true;
    // JSON allows only a single leading zero. "012" returns "0" and leaves "12" for the caller,
    // and "+1" or ".5" fail because no digit comes first.
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ < end_ && *p_ == '0') ++p_;
    else if (!Digits()) Fail("expected a number");
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      integral = false;
      if (!Digits()) Fail("expected digits after '.'");
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integral = false;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) Fail("expected digits in the exponent");
    }
    // The view points into the input, so it is valid only as long as the buffer is.
    return {reinterpret_cast<const char*>(start), size_t(p_ - start)};
  }

  void ReadString(std::string& out) {
    Expect('"');
    out.clear();
    for (;;) {
      // The string is walked byte by byte: ASCII is copied as it is, escapes are decoded, and
      // longer sequences are checked as UTF-8.
      if (p_ == end_) Fail("unterminated string");
      unsigned char c = *p_;
      if (c == '"') { ++p_; return; }
      if (c < 0x20) Fail("control character in a string");
      if (c == '\\') { ReadEscape(out); continue; }
      if (c < 0x80) { out.push_back(char(c)); ++p_; continue; }
      const uint8_t* start = p_;
      // decode_utf8 moves p_ past a valid sequence. On failure p_ is set back, so the offset in
      // the message is that of the sequence's first byte.
      if (detail::decode_utf8(p_, end_) < 0) { p_ = start; Fail("invalid UTF-8"); }
      out.append(reinterpret_cast<const char*>(start), size_t(p_ - start));
    }
  }

  // Skips one value of any kind, checking that it is valid JSON.
  void SkipValue(int depth) {
    char c = Peek();
    if (c == '{' || c == '[') {
      // The same nesting limit as json_enter, with each nested level adding one to depth.
      if (depth >= max_nesting_depth) Fail("nesting too deep");
      ++p_;
      char close = c == '{' ? '}' : ']';
      bool first = true;
      std::string key;
      while (NextItem(close, first)) {
        // Object members need a string key and a colon, and array elements need neither.
        if (close == '}') {
          ReadString(key);
          Expect(':');
        }
        SkipValue(depth + 1);
      }
    } else if (c == '"') {
      std::string text;
      ReadString(text);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      bool integral;
      ReadNumber(integral);
    } else if (!ReadLiteral("true") && !ReadLiteral("false") && !ReadLiteral("null")) {
      Fail(c ? "unexpected character" : "unexpected end of input");
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    // The offset counts bytes from the start of the input, not characters.
    throw CoreException("Invalid JSON at offset " + std::to_string(p_ - begin_) + ": " + what);
  }

 private:
  bool Digits() {
    const uint8_t* start = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    // True when at least one digit was consumed.
    return p_ != start;
  }

  // Reads four hex digits in either case, most significant first, so "00e9" gives 0xE9.
  unsigned Hex4() {
    if (end_ - p_ < 4) Fail("truncated \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = *p_++;
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else Fail("invalid \\u escape");
    }
    return value;
  }

  void ReadEscape(std::string& out) {
    // p_ sits on the backslash when this is called.
    ++p_;
    if (p_ == end_) Fail("unterminated string");
    char c = char(*p_++);
    switch (c) {
      case '"': out.push_back('"'); return;
      case '\\': out.push_back('\\'); return;
      case '/': out.push_back('/'); return;
      case 'b': out.push_back('\b'); return;
      case 'f': out.push_back('\f'); return;
      case 'n': out.push_back('\n'); return;
      case 'r': out.push_back('\r'); return;
      case 't': out.push_back('\t'); return;
      case 'u': break;
      default: Fail("invalid escape");
    }
    char32_t code = Hex4();
    if (code >= 0xDC00 && code <= 0xDFFF) Fail("unpaired surrogate in \\u escape");
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') Fail("unpaired surrogate in \\u escape");
      p_ += 2;
      char32_t low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) Fail("unpaired surrogate in \\u escape");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    // The code point is appended as UTF-8, so out only ever holds UTF-8.
    detail::append_utf8(code, out);
  }

  Buffer input_;
  const uint8_t* p_;
  const uint8_t* begin_;
  const uint8_t* end_;
};

}  // namespace bond
