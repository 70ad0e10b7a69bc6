// A stream buffer that appends everything written to it to a string, with no
// buffer of its own, so that text written through a stream and text appended
// to the string directly stay in the order they were written.
#pragma once

#include <streambuf>
#include <string>

namespace qor::log {

class appending_buffer : public std::streambuf {
 public:
  explicit appending_buffer(std::string& text) : text_(text) {}

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
      return traits_type::not_eof(character);
    }
    text_.push_back(traits_type::to_char_type(character));
    return character;
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }

 private:
  std::string& text_;
};

}  // namespace qor::log
