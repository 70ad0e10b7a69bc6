// Rows of the service's table query ("sql:raw"), read as numbers: the
// finite elements, the ids fea-solve needs and the one statement that undoes
// a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rpc_client.h"

namespace feasolve {

// One row: every cell as a double (integers convert exactly); an empty cell,
// a NULL in the table, is nothing.
using NumberRow = std::vector<std::optional<double>>;

std::vector<NumberRow> query_numbers(feactl::RpcClient& client, const std::string& project, const std::string& sql);

// `text` as an SQL string literal: quoted, with its quotes doubled.
std::string sql_text(const std::string& text);

}  // namespace feasolve
