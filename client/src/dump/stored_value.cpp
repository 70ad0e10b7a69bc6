/*
 * Writes one SQLite column value as dump JSON, in a form that keeps its storage class. Null,
 * integers and UTF-8 text are plain JSON. Reals are JSON numbers that always show a point or an
 * exponent, so they read back as reals. Infinities, non-UTF-8 text and blobs are tagged objects,
 * the last two holding Base64. from_base64 refuses any length that is not a multiple of four and
 * any character outside the alphabet before it decodes.
 */
#include "stored_value.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include <bond/core/detail/utf.h>
#include <bond/protocol/simple_json_writer.h>

namespace feactl::dump {
namespace {

// The byte sink that bond's JSON writer needs, over a string.
struct StringSink {
  std::string& text;
  void Write(const void* data, uint32_t size) { text.append(static_cast<const char*>(data), size); }
  void Write(uint8_t byte) { text += static_cast<char>(byte); }
};

void append_real(std::string& out, double value) {
  if (std::isinf(value)) {
    out += value > 0 ? R"({"real": "Infinity"})" : R"({"real": "-Infinity"})";
    return;
  }
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  out += written;
  // to_chars writes 2.0 as "2", which would read back as an integer, so ".0" is added; 1e+20
  // already has an exponent and is left as it is.
  if (written.find_first_of(".e") == std::string_view::npos) out += ".0";
}

std::span<const std::uint8_t> column_bytes(sqlite3_stmt* row, int column) {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, column));
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

}  // namespace

void append_stored_value(std::string& out, sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
      out += "null";
      return;
    case SQLITE_INTEGER: {
      // 24 bytes fit the longest int64 text, the 20 characters of -9223372036854775808.
      char text[24];
      const auto end = std::to_chars(text, text + sizeof text, sqlite3_column_int64(row, column)).ptr;
      out.append(text, end);
      return;
    }
    case SQLITE_FLOAT:
      append_real(out, sqlite3_column_double(row, column));
      return;
    case SQLITE_TEXT: {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
      // Text that is not UTF-8 cannot go in a JSON string unchanged, so its bytes go as
      // text_bytes.
      if (is_utf8(text)) return append_json_string(out, text);
      out += R"({"text_bytes": ")";
      out += to_base64({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
      out += "\"}";
      return;
    }
    // Blobs, and any other type code, are written as bytes.
    default:
      out += R"({"bytes": ")";
      out += to_base64(column_bytes(row, column));
      out += "\"}";
  }
}

void append_json_string(std::string& out, std::string_view text) {
  StringSink sink{out};
  bond::SimpleJsonWriter<StringSink>(sink).WriteString(text);
}

bool is_utf8(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p < end) {
    // ASCII bytes step alone. For other bytes, the loop relies on decode_utf8 moving p past the
    // sequence it reads and returning a negative value for a malformed one.
    if (*p < 0x80) {
      ++p;
    } else if (bond::detail::decode_utf8(p, end) < 0) {
      return false;
    }
  }
  return true;
}

std::string to_base64(std::span<const std::uint8_t> bytes) {
  std::ostringstream text;
  Poco::Base64Encoder encoder(text);
  // A line length of 0 keeps the Base64 on one line inside the JSON string.
  encoder.rdbuf()->setLineLength(0);
  encoder.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // close flushes the final group of bytes with its padding.
  encoder.close();
  return std::move(text).str();
}

std::vector<std::uint8_t> from_base64(std::string_view text) {
  // '=' passes this check anywhere in the text; where padding may go is left to the decoder.
  if (text.size() % 4 != 0 ||
      text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
          std::string_view::npos)
    throw std::invalid_argument("not Base64");
  std::istringstream source{std::string(text)};
  Poco::Base64Decoder decoder(source);
  std::vector<std::uint8_t> bytes;
  for (int c = decoder.get(); c != std::char_traits<char>::eof(); c = decoder.get())
    bytes.push_back(static_cast<std::uint8_t>(c));
  // A stream error during decoding is reported as not Base64.
  if (decoder.bad()) throw std::invalid_argument("not Base64");
  return bytes;
}

}  // namespace feactl::dump
