#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <Poco/Types.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/storage/raw_record.h"

namespace tessarin::model::fea {

// Appends every record of a keyed table (material, view) in table order.
// Rows are fetched one at a time, so only one stored record is held besides
// the list. The row's id and uid win over what the record holds: a record is
// stored before its id exists and, for a view, before its uid is made. A
// record that does not decode ends the listing with its error; the records
// before it stay in `records`.
template <typename Record>
void list_t_impl(Poco::Data::Session& session, const std::string& table, std::vector<Record>& records) {
    using Poco::Data::Keywords::into;
    using Poco::Data::Keywords::limit;

    QOR_LOG(qor::log::info) << "list_t_impl: tbl_id=" << table;
    Poco::UInt32 id = 0;
    std::string uid;
    Poco::Data::BLOB raw;
    Poco::Data::Statement select(session);
    select << "select id, uid, raw from " + table, into(id), into(uid), into(raw), limit(1);
    while (!select.done()) {
        if (select.execute() == 0) break;
        Record record = from_raw<Record>(raw);
        record.id = static_cast<int32_t>(id);
        record.uid = uid;
        records.push_back(std::move(record));
    }
}

}  // namespace tessarin::model::fea
