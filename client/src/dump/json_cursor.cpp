/*
 * Reads JSON by hand over a string_view, advancing one position that every method shares and that
 * each fault reports. peek skips blanks as it looks, so the other readers call it first to land on
 * the next token. next_item drives both objects and arrays. skip_value checks a value's syntax
 * without building it, and read_value_text uses it to cut out a record's text whole. Only strings
 * are decoded, by the bond JSON reader.
 */
#include "json_cursor.h"

#include <algorithm>
#include <span>

#include <bond/core/exception.h>
#include <bond/protocol/simple_json_reader.h>
#include <bond/stream/input_buffer.h>

namespace feactl::dump {
namespace {

// Records nest deeply enough (a flow's graph); a document beyond this is
// hostile rather than a dump.
constexpr int max_depth = 256;

// The four blank characters JSON allows between tokens.
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

char JsonCursor::peek() {
  while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  return position_ < text_.size() ? text_[position_] : '\0';
}

void JsonCursor::expect(char c) {
  if (peek() != c) fail(std::string("expected '") + c + "'");
  ++position_;
}

bool JsonCursor::next_item(char close, bool& first) {
  if (peek() == close) {
    ++position_;
    return false;
  }
  // A comma is required between items but must not come before the first one.
  if (!first) expect(',');
  first = false;
  // Rejects a trailing comma: in [1,] the ']' after the ',' fails here.
  if (peek() == close) fail("expected a value after ','");
  return true;
}

bool JsonCursor::read_literal(std::string_view word) {
  peek();
  if (text_.substr(position_, word.size()) != word) return false;
  position_ += word.size();
  return true;
}

std::size_t JsonCursor::string_end(std::size_t at) const {
  for (std::size_t i = at + 1; i < text_.size(); ++i) {
    // A backslash skips the next character, so an escaped quote does not end the string.
    if (text_[i] == '\\') ++i;
    else if (text_[i] == '"') return i + 1;
  }
  // Reported at the opening quote rather than at the end of the text.
  throw DumpFault(at, "unterminated string");
}

// The string's extent is found here and its escapes and UTF-8 are decoded by
// the same reader that reads requests, so texts mean the same in both.
std::string JsonCursor::read_string() {
  if (peek() != '"') fail("expected a string");
  const std::size_t end = string_end(position_);
  const std::string_view token = text_.substr(position_, end - position_);
  std::string value;
  try {
    // The reader sees only the token, quotes included, so it cannot read past this string.
    bond::SimpleJsonReader<bond::InputBuffer> reader(bond::InputBuffer(token.data(), uint32_t(token.size())));
    reader.ReadString(value);
  } catch (const bond::CoreException& e) {
    // position_ has not moved yet, so the fault points at the string's opening quote.
    fail(e.what());
  }
  position_ = end;
  return value;
}

std::string_view JsonCursor::read_number(bool& integral) {
  peek();
  const std::size_t start = position_;
  const auto digits = [&] {
    const std::size_t from = position_;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') ++position_;
    return position_ > from;
  };
  integral = true;
  // Accepts an optional '-', digits, an optional '.' with digits, then an optional e or E with an
  // optional sign and digits; -1.5e3 gives integral false, 42 gives true.
  if (position_ < text_.size() && text_[position_] == '-') ++position_;
  if (!digits()) fail("expected a number");
  if (position_ < text_.size() && text_[position_] == '.') {
    ++position_;
    integral = false;
    if (!digits()) fail("expected digits after '.'");
  }
  if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
    ++position_;
    integral = false;
    if (position_ < text_.size() && (text_[position_] == '+' || text_[position_] == '-')) ++position_;
    if (!digits()) fail("expected digits in the exponent");
  }
  return text_.substr(start, position_ - start);
}

std::string_view JsonCursor::read_value_text() {
  peek();
  const std::size_t start = position_;
  skip_value(0);
  // The slice keeps any blanks inside the value as written.
  return text_.substr(start, position_ - start);
}

void JsonCursor::skip_value(int depth) {
  const char c = peek();
  if (c == '{' || c == '[') {
    // The top value has depth 0, so at most max_depth containers nest.
    if (depth >= max_depth) fail("nesting too deep");
    ++position_;
    const char close = c == '{' ? '}' : ']';
    bool first = true;
    while (next_item(close, first)) {
      if (close == '}') {
        read_string();
        expect(':');
      }
      skip_value(depth + 1);
    }
  } else if (c == '"') {
    read_string();
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    bool integral;
    read_number(integral);
  } else if (!read_literal("true") && !read_literal("false") && !read_literal("null")) {
    fail(c ? "unexpected character" : "unexpected end of the text");
  }
}

void JsonCursor::expect_end() {
  if (peek() != '\0') fail("unexpected text after the document");
}

std::size_t line_of(std::string_view text, std::size_t offset) {
  // Offsets past the end are clamped; the line number is one more than the count of line breaks
  // before the offset.
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

}  // namespace feactl::dump
