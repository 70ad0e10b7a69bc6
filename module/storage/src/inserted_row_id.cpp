/*
 * Reads the row id of the connection's latest successful INSERT, cut to 32 bits.
 */
#include "tessarin/model/fea/storage/inserted_row_id.h"

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

int32_t inserted_row_id(const ProjectContext& project) {
    PreparedStatement select(project, "SELECT LAST_INSERT_ROWID()");
    select.next_row();
    return int32_t(select.column_int64(0));
}

}  // namespace tessarin::model::fea
