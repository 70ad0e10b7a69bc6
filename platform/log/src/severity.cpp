/*
 * Maps severity levels to names and back through one table, so both directions agree on every
 * name.
 */
#include "qor/log/severity.h"

#include <array>
#include <utility>

namespace qor::log {
namespace {

constexpr std::array<std::pair<severity_level, std::string_view>, 3> kNames = {{
    {info, "info"},
    {warning, "warning"},
    {error, "error"},
}};

}  // namespace

std::string_view severity_name(severity_level level) {
  for (const auto& [value, name] : kNames) {
    if (value == level) return name;
  }
  // An empty name marks a level outside the table; text_line_backend then writes the level's
  // number instead.
  return {};
}

std::optional<severity_level> severity_from_name(std::string_view name) {
  for (const auto& [value, known] : kNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

}  // namespace qor::log
