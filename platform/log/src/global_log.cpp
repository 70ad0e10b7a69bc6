#include "qor/log/global_log.h"

#include <atomic>
#include <limits>

#include <boost/log/core/core.hpp>

#include "record_fields.h"

namespace qor::log {

logger_type& get_global_log() {
  // Never destroyed: services log while they are torn down at exit, which may
  // be after this library's static objects are gone.
  static logger_type* const log = new logger_type;
  return *log;
}

namespace {

// Read on every line from every thread; it needs no ordering with anything
// else. Until set, it lies below any level a line can name.
std::atomic<int> g_threshold{std::numeric_limits<int>::min()};

}  // namespace

void set_threshold(severity_level lowest) {
  boost::log::core::get()->set_filter(
      [lowest](const boost::log::attribute_value_set& values) {
        const auto severity = severity_of(values);
        return !severity || *severity >= lowest;
      });
  g_threshold.store(lowest, std::memory_order_relaxed);
}

int detail::threshold() noexcept {
  return g_threshold.load(std::memory_order_relaxed);
}

}  // namespace qor::log
