/*
 * Sends an SQL text through the service's query_table call as kind sql:raw and reads each cell as
 * a double, taken from its double value or else its int32 value, leaving a cell with neither
 * empty. sql_text turns a text into a quoted literal for such a query.
 */
#include "table_rows.h"

#include "project_service_services.h"
#include "typed_call.h"

namespace feasolve {

std::vector<NumberRow> query_numbers(feactl::RpcClient& client, const std::string& project, const std::string& sql) {
  tessarin::model::table::GET_TABLE request;
  request.kind = "sql:raw";
  request.parameters["query"].value_string.set() = sql;
  const auto table = feactl::call<tessarin::model::table::TABLE>(client, project, "query_table", request,
                                                                 feactl::Encoding::compact_binary_v2);
  std::vector<NumberRow> rows;
  rows.reserve(table.rows.size());
  for (const auto& cells : table.rows) {
    NumberRow row;
    row.reserve(cells.size());
    for (const auto& cell : cells) {
      // A cell with both values set is read by its double.
      if (cell.value_double.hasvalue()) row.emplace_back(cell.value_double.value());
      else if (cell.value_int32.hasvalue()) row.emplace_back(cell.value_int32.value());
      else row.emplace_back(std::nullopt);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string sql_text(const std::string& text) {
  std::string quoted = "'";
  // Example: it's becomes 'it''s'.
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace feasolve
