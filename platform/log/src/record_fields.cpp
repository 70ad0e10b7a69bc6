#include "record_fields.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions/message.hpp>

#include "utf8.h"

namespace qor::log {

const boost::log::attribute_name& severity_attribute() {
  // Made once: building a name from its text looks it up in a process-wide,
  // locked table, which would be paid for every record.
  static const boost::log::attribute_name name("Severity");
  return name;
}

std::optional<severity_level> severity_of(
    const boost::log::attribute_value_set& values) {
  if (auto value = boost::log::extract<severity_level>(severity_attribute(), values)) {
    return value.get();
  }
  return std::nullopt;
}

std::optional<severity_level> severity_of(const boost::log::record_view& record) {
  return severity_of(record.attribute_values());
}

std::wstring_view wide_message_of(const boost::log::record_view& record) {
  if (auto value = record[boost::log::expressions::wmessage]) {
    return value.get();
  }
  return {};
}

std::string message_of(const boost::log::record_view& record) {
  return utf8::narrow(wide_message_of(record));
}

}  // namespace qor::log
