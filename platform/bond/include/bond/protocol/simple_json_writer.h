// Simple JSON writer: the primitive encodings of JSON text.
//
// Text values are always valid UTF-8 JSON: control characters are escaped,
// and a byte sequence that is not valid UTF-8 (a std::string may hold any
// bytes) is written as U+FFFD, one replacement per offending byte. Non-finite
// floating-point values, which JSON numbers cannot express, are written as the
// strings "NaN", "Infinity" and "-Infinity"; the reader takes them back.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <bond/core/detail/utf.h>

namespace bond {

template <typename Buffer>
class SimpleJsonWriter {
 public:
  explicit SimpleJsonWriter(Buffer& output) : output_(output) {}

  Buffer& GetBuffer() { return output_; }

  void WriteRaw(std::string_view text) { output_.Write(text.data(), uint32_t(text.size())); }
  void WriteChar(char c) { output_.Write(uint8_t(c)); }
  void WriteBool(bool value) { WriteRaw(value ? "true" : "false"); }

  template <typename Integer>
  void WriteInteger(Integer value) {
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    output_.Write(text, uint32_t(end - text));
  }

  // The shortest text that reads back to exactly the same value.
  template <typename Real>
  void WriteReal(Real value) {
    if (std::isnan(value)) return WriteRaw("\"NaN\"");
    if (std::isinf(value)) return WriteRaw(value > 0 ? "\"Infinity\"" : "\"-Infinity\"");
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    output_.Write(text, uint32_t(end - text));
  }

  void WriteString(std::string_view text) {
    WriteChar('"');
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    while (p < end) {
      unsigned char c = *p;
      if (c >= 0x80) {
        const unsigned char* start = p;
        if (detail::decode_utf8(p, end) < 0) WriteRaw("\xEF\xBF\xBD");
        else output_.Write(start, uint32_t(p - start));
        continue;
      }
      ++p;
      if (c == '"') WriteRaw("\\\"");
      else if (c == '\\') WriteRaw("\\\\");
      else if (c >= 0x20) WriteChar(char(c));
      else if (c == '\n') WriteRaw("\\n");
      else if (c == '\r') WriteRaw("\\r");
      else if (c == '\t') WriteRaw("\\t");
      else if (c == '\b') WriteRaw("\\b");
      else if (c == '\f') WriteRaw("\\f");
      else {
        static constexpr char hex[] = "0123456789abcdef";
        char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        output_.Write(escape, 6);
      }
    }
    WriteChar('"');
  }

  void WriteWString(const std::wstring& text) {
    std::string utf8;
    utf8.reserve(text.size());
    detail::wstring_code_points(text, [&](char32_t code) { detail::append_utf8(code, utf8); });
    WriteString(utf8);
  }

 private:
  Buffer& output_;
};

}  // namespace bond
