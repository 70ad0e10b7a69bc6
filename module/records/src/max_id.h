#pragma once

#include <cstdint>

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// The largest id of a keyed table, which names the row just stored; `sql` is
// the table's "select max(id) from ..." text. An empty table reads as 0, and
// the id is narrowed to its low 32 bits, as an integer read into an int32.
inline int32_t max_id(const ProjectContext& project, const char* sql) {
    PreparedStatement select(project, sql);
    return select.next_row() ? static_cast<int32_t>(select.column_int64(0)) : 0;
}

}  // namespace tessarin::model::fea
