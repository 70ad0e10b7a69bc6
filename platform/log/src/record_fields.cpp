#include "record_fields.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions/message.hpp>

#include "utf8.h"

namespace qor::log {

std::optional<severity_level> severity_of(const boost::log::record_view& record) {
  if (auto value = boost::log::extract<severity_level>("Severity", record)) {
    return value.get();
  }
  return std::nullopt;
}

std::string message_of(const boost::log::record_view& record) {
  if (auto value = record[boost::log::expressions::wmessage]) {
    return utf8::narrow(value.get());
  }
  return {};
}

}  // namespace qor::log
