/*
 * Collects log records into a vector behind a mutex: the constructor wraps a shared backend in an
 * unlocked frontend and attaches it to the core, and the destructor detaches that same sink.
 * Readers copy the vector under the lock.
 */
#include "qor/log/capture.h"

#include <mutex>

#include <boost/log/core/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/unlocked_frontend.hpp>
#include <boost/make_shared.hpp>

#include "record_fields.h"

namespace qor::log {

// Fed concurrently by the core; its own lock also covers the readers.
class capture::backend
    : public boost::log::sinks::basic_sink_backend<
          boost::log::sinks::concurrent_feeding> {
 public:
  void consume(const boost::log::record_view& record) {
    const auto severity = severity_of(record);
    // Records carrying no severity are dropped.
    if (!severity) return;
    captured_line line{*severity, message_of(record)};
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }

  std::vector<captured_line> lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read it while new lines keep arriving.
    return lines_;
  }

  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<captured_line> lines_;
};

capture::capture() : backend_(boost::make_shared<backend>()) {
  sink_ = boost::make_shared<boost::log::sinks::unlocked_sink<backend>>(backend_);
  boost::log::core::get()->add_sink(sink_);
}

capture::~capture() { boost::log::core::get()->remove_sink(sink_); }

std::vector<captured_line> capture::lines() const { return backend_->lines(); }

std::vector<std::string> capture::texts() const {
  std::vector<std::string> texts;
  // The copy is the caller's own, so its texts can be moved out.
  for (auto& line : backend_->lines()) texts.push_back(std::move(line.text));
  return texts;
}

void capture::clear() { backend_->clear(); }

}  // namespace qor::log
