// What this library reads from the records of the global log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/log/core/record_view.hpp>

#include "qor/log/severity.h"

namespace qor::log {

// The name of the severity attribute the global logger attaches.
const boost::log::attribute_name& severity_attribute();

// Absent for records of other loggers, which the sinks of this library skip.
std::optional<severity_level> severity_of(const boost::log::record_view& record);
std::optional<severity_level> severity_of(
    const boost::log::attribute_value_set& values);

// The record's wide message, empty when it has none; valid while the record is.
std::wstring_view wide_message_of(const boost::log::record_view& record);

// The record's message as UTF-8.
std::string message_of(const boost::log::record_view& record);

}  // namespace qor::log
