#include "qor/log/line.h"

#include <boost/log/attributes/attribute_value_impl.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/keywords/severity.hpp>

#include "appending_buffer.h"
#include "qor/log/global_log.h"
#include "record_fields.h"
#include "utf8.h"

namespace qor::log {

// The text of one line and a stream that appends to it. A thread keeps one
// for all its lines, so that neither the text's capacity nor the stream is
// built again per line.
struct detail::line_buffer {
  line_buffer() { stream.imbue(std::locale::classic()); }

  std::string text;
  appending_buffer appender{text};
  std::ostream stream{&appender};
  bool in_use = false;
};

namespace {

// Set when this thread's buffer has been destroyed. A plain bool has no
// destructor, so it can still be read while the thread's other objects are
// torn down and someone logs from a destructor.
thread_local bool t_buffer_gone = false;

struct thread_buffer {
  ~thread_buffer() { t_buffer_gone = true; }
  std::unique_ptr<detail::line_buffer> buffer;
};
thread_local thread_buffer t_buffer;

}  // namespace

line::line(severity_level level) {
  if (level < detail::threshold()) return;
  record_ = get_global_log().open_record(boost::log::keywords::severity = level);
  if (!record_) return;
  // The logger keeps the severity per thread and the record reads it from
  // there until it is pushed, so a line written while this one's operands are
  // evaluated would change it: take the value now (pushing would anyway).
  auto severity = record_.attribute_values().find(severity_attribute());
  if (severity != record_.attribute_values().end()) {
    const_cast<boost::log::attribute_value&>(severity->second).detach_from_thread();
  }
  if (!t_buffer_gone) {
    auto& mine = t_buffer.buffer;
    if (!mine) mine = std::make_unique<detail::line_buffer>();
    // Busy when a line is written while the operands of another are being
    // evaluated on this thread.
    if (!mine->in_use) buffer_ = mine.get();
  }
  if (buffer_ == nullptr) {
    own_buffer_ = std::make_unique<detail::line_buffer>();
    buffer_ = own_buffer_.get();
  }
  buffer_->in_use = true;
  buffer_->text.clear();
  text_ = &buffer_->text;
}

line::~line() {
  if (buffer_ != nullptr) buffer_->in_use = false;
}

std::ostream& line::stream() {
  if (stream_ == nullptr) {
    // The stream is shared by the thread's lines: undo what the last line
    // that used it may have set.
    std::ostream& fresh = buffer_->stream;
    fresh.clear();
    fresh.flags(std::ios_base::dec | std::ios_base::skipws);
    fresh.width(0);
    fresh.precision(6);
    fresh.fill(' ');
    stream_ = &fresh;
  }
  return *stream_;
}

void line::append_wide(std::wstring_view text) { utf8::append_narrow(text, *text_); }

void line::push() {
  using message_value = boost::log::attributes::attribute_value_impl<std::wstring>;
  static const boost::log::attribute_name message_name =
      boost::log::expressions::tag::wmessage::get_name();

  boost::log::attribute_value message(new message_value(utf8::widen(*text_)));
  auto inserted = record_.attribute_values().insert(message_name, message);
  // A record carries one message; a Message attribute from elsewhere yields.
  if (!inserted.second) {
    const_cast<boost::log::attribute_value&>(inserted.first->second).swap(message);
  }
  get_global_log().push_record(std::move(record_));
  record_.reset();
}

}  // namespace qor::log
