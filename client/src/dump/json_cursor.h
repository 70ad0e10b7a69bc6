// A reader of one JSON document held in memory that knows where it is: the
// load reports each fault with the line it is on, and hands a record's JSON
// text, found here, to the message's own reader.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace feactl::dump {

// A fault in a dump at a byte offset of its text, and where in the document
// that is ("tables/node/7/raw"), once a reader that knows has said so.
class DumpFault : public std::runtime_error {
 public:
  DumpFault(std::size_t offset, const std::string& what, std::string path = "")
      : std::runtime_error(what), offset(offset), path(std::move(path)) {}
  std::size_t offset;
  std::string path;
};

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  // The next significant character, or 0 at the end of the text.
  char peek();
  void expect(char c);
  // Walks the members of an object or the elements of an array: call after
  // the opening bracket; false once the closing one is consumed.
  bool next_item(char close, bool& first);
  bool read_literal(std::string_view word);
  std::string read_string();
  // A number token; `integral` tells whether it has neither fraction nor
  // exponent.
  std::string_view read_number(bool& integral);
  // The text of the next value, whole, checked to be JSON.
  std::string_view read_value_text();
  void expect_end();

  std::size_t offset() const { return position_; }
  [[noreturn]] void fail(const std::string& what) const { throw DumpFault(position_, what); }

 private:
  std::size_t string_end(std::size_t at) const;
  void skip_value(int depth);

  std::string_view text_;
  std::size_t position_ = 0;
};

// 1 for the first line.
std::size_t line_of(std::string_view text, std::size_t offset);

}  // namespace feactl::dump
