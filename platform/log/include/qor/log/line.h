// One record of the global log while its text is being streamed; QOR_LOG
// (global_log.h) creates one per line. Construct it, test it, stream into it
// and push() it, in that order.
//
// The record is opened, and so filtered, when the line is constructed; an
// empty line (false) is neither streamed into nor pushed. Text is gathered as
// narrow bytes in a buffer the thread reuses, and only push() turns it into
// the record's wide message, in one pass and without a stream locale: that
// keeps the per-record cost of a std::wostream (locale, facets, codecvt) out
// of every line.
//
// Narrow text is taken as UTF-8 (utf8.h keeps invalid bytes as they are),
// integers are written directly, and anything else goes through a narrow
// stream with the classic locale, or, for types only a std::wostream can
// print, through a wide one whose output is encoded to UTF-8.
#pragma once

#include <charconv>
#include <concepts>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/log/core/record.hpp>

#include "qor/log/severity.h"

namespace qor::log {

namespace detail {

template <class T, class... Types>
concept one_of = (std::same_as<T, Types> || ...);

// Integers a stream prints as numbers; character types and bool are not.
template <class T>
concept plain_integer =
    std::integral<T> && !one_of<std::remove_cv_t<T>, bool, char, signed char,
                                unsigned char, wchar_t, char8_t, char16_t, char32_t>;

template <class T>
concept narrow_streamable = requires(std::ostream& out, const T& value) { out << value; };

template <class T>
concept wide_streamable = requires(std::wostream& out, const T& value) { out << value; };

struct line_buffer;

}  // namespace detail

class line {
 public:
  explicit line(severity_level level);
  ~line();
  line(const line&) = delete;
  line& operator=(const line&) = delete;

  // Whether the core accepted the record and it has not been pushed yet.
  explicit operator bool() const noexcept { return static_cast<bool>(record_); }

  // Hands the record, with the text streamed so far as its message, to the
  // core; the line is empty afterwards.
  void push();

  line& operator<<(std::string_view text) {
    if (plain()) {
      text_->append(text);
    } else {
      stream() << text;
    }
    return *this;
  }
  line& operator<<(const std::string& text) { return *this << std::string_view(text); }
  line& operator<<(const char* text) { return *this << std::string_view(text); }
  line& operator<<(char character) { return *this << std::string_view(&character, 1); }

  template <detail::plain_integer T>
  line& operator<<(T value) {
    if (!plain()) {
      stream() << value;
      return *this;
    }
    char digits[24];  // enough for any 64-bit value and its sign
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_->append(digits, end);
    return *this;
  }

  line& operator<<(std::wstring_view text) {
    append_wide(text);
    return *this;
  }
  line& operator<<(const std::wstring& text) { return *this << std::wstring_view(text); }
  line& operator<<(const wchar_t* text) { return *this << std::wstring_view(text); }
  line& operator<<(wchar_t character) { return *this << std::wstring_view(&character, 1); }

  // Manipulators such as std::hex or std::setw; they hold for the rest of the line.
  line& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    stream() << manipulator;
    return *this;
  }
  line& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream() << manipulator;
    return *this;
  }

  template <class T>
    requires(!detail::plain_integer<T> && detail::narrow_streamable<T>)
  line& operator<<(const T& value) {
    stream() << value;
    return *this;
  }

  template <class T>
    requires(!detail::narrow_streamable<T> && detail::wide_streamable<T>)
  line& operator<<(const T& value) {
    std::wostringstream wide;
    wide.imbue(std::locale::classic());
    wide << value;
    append_wide(wide.view());
    return *this;
  }

 private:
  // Until something has gone through the stream, nothing can have changed its
  // flags, width or precision, and text is appended without it.
  bool plain() const noexcept { return stream_ == nullptr; }
  std::ostream& stream();
  void append_wide(std::wstring_view text);

  boost::log::record record_;
  detail::line_buffer* buffer_ = nullptr;
  std::unique_ptr<detail::line_buffer> own_buffer_;  // when the thread's buffer is busy
  std::string* text_ = nullptr;         // buffer_'s text
  std::ostream* stream_ = nullptr;      // buffer_'s stream, once used
};

}  // namespace qor::log
