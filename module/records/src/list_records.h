#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/raw_record.h"

namespace tessarin::model::fea {

// Appends every record of a keyed table (material, view) in table order.
// Rows are fetched one at a time, so only one stored record is held besides
// the list. The row's id and uid win over what the record holds: a record is
// stored before its id exists and, for a view, before its uid is made. A NULL
// id or uid reads as 0 or an empty text, and a NULL record as no bytes. A
// record that does not decode ends the listing with its error; the records
// before it stay in `records`.
template <typename Record>
void list_records(const ProjectContext& project, const std::string& table, std::vector<Record>& records) {
    QOR_LOG(qor::log::info) << "list_t_impl: tbl_id=" << table;
    PreparedStatement select(project, "select id, uid, raw from " + table);
    while (select.next_row()) {
        Record record = from_raw<Record>(select.column_bytes(2));
        // Narrowed as SQLite narrows an integer read as an int: its low 32 bits.
        record.id = static_cast<int32_t>(select.column_int64(0));
        record.uid = select.column_text(1);
        records.push_back(std::move(record));
    }
}

}  // namespace tessarin::model::fea
