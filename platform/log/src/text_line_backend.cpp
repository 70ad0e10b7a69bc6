/*
 * Formats each record into one reused buffer as time, bracketed severity and UTF-8 message, then
 * writes and flushes it.
 */
#include "text_line_backend.h"

#include <charconv>
#include <chrono>

#include "record_fields.h"
#include "utf8.h"

namespace qor::log {

text_line_backend::text_line_backend(boost::shared_ptr<std::ostream> out)
    : out_(std::move(out)) {}

void text_line_backend::consume(const boost::log::record_view& record) {
  line_.clear();
  time_.append(std::chrono::system_clock::now(), line_);
  line_ += " [";
  if (const auto severity = severity_of(record)) {
    const std::string_view name = severity_name(*severity);
    // A level the table does not name is written as its decimal value; 16 chars hold any int.
    if (name.empty()) {
      char digits[16];
      line_.append(digits,
                   std::to_chars(digits, digits + sizeof digits,
                                 static_cast<int>(*severity)).ptr);
    } else {
      line_ += name;
    }
  }
  line_ += "] ";
  utf8::append_narrow(wide_message_of(record), line_);
  // line_ holds at least "] " here, so back() always has a character to read.
  if (line_.back() != '\n') line_ += '\n';
  out_->write(line_.data(), static_cast<std::streamsize>(line_.size()));
  out_->flush();
}

}  // namespace qor::log
