/*
 * Builds the console and file sinks: each wraps a text_line_backend in a synchronous frontend with
 * a severity filter and registers it with the global logging core before returning its handle.
 */
#include "qor/log/sinks.h"

#include <fstream>
#include <ostream>
#include <stdexcept>

#include <boost/core/null_deleter.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>

#include "record_fields.h"
#include "text_line_backend.h"

namespace qor::log {
namespace {

using text_sink = boost::log::sinks::synchronous_sink<text_line_backend>;

sink_handle add_text_sink(severity_level minimum,
                          boost::shared_ptr<std::ostream> out) {
  auto sink = boost::make_shared<text_sink>(
      boost::make_shared<text_line_backend>(std::move(out)));
  sink->set_filter([minimum](const boost::log::attribute_value_set& values) {
    const auto severity = severity_of(values);
    // Records with no severity of this library fail the filter, so records of other loggers never
    // reach these sinks.
    return severity && static_cast<int>(*severity) >= minimum;
  });
  boost::log::core::get()->add_sink(sink);
  return sink;
}

}  // namespace

sink_handle add_console_sink(severity_level minimum, std::ostream& out) {
  // The null deleter leaves the caller's stream alone, so that stream must outlive the sink.
  return add_text_sink(
      minimum, boost::shared_ptr<std::ostream>(&out, boost::null_deleter()));
}

sink_handle add_file_sink(severity_level minimum,
                          const std::filesystem::path& path) {
  // Append mode keeps the lines already in the file.
  auto file = boost::make_shared<std::ofstream>(path, std::ios::app);
  if (!*file) {
    throw std::runtime_error("Could not open log file: " + path.string());
  }
  return add_text_sink(minimum, std::move(file));
}

}  // namespace qor::log
