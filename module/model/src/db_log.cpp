#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>
#include <qor/log/global_log.h>

#include "db_log_at.h"
#include "tessarin/model/fea/storage/transaction_guard.h"
#include "time_stamps.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void add_db_log_at(const ProjectContext& project, const AddDBLog& request, std::time_t when) {
    UtcStamp stamp = utc_stamp(when);
    AddDBLog run = request;
    TransactionGuard guard(project.session);
    project.session << "INSERT INTO db_log (yyyy, mm, dd, sec, impact, lc_min, node_min, beam_min, quad_min, source, "
                       "remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        use(stamp.yyyy), use(stamp.mm), use(stamp.dd), use(stamp.sec), use(run.impact), use(run.lc_0),
        use(run.node_0), use(run.beam_0), use(run.quad_0), use(run.source), use(run.remark), now;
    guard.commit();
}

void add_db_log(const ProjectContext& project, AddDBLog request, tessarin::GenericReply&) {
    add_db_log_at(project, request, std::time(nullptr));
}

void get_db_log(const ProjectContext& project, GetDBLog, DBLogReply& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_db_log";
    Poco::Data::Statement select(project.session);
    select << "SELECT * FROM db_log", now;
    Poco::Data::RecordSet rows(select);
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        DBLog entry;
        entry.yyyy = rows.value(1, row).convert<int32_t>();
        entry.mm = rows.value(2, row).convert<int32_t>();
        entry.dd = rows.value(3, row).convert<int32_t>();
        entry.sec = rows.value(4, row).convert<int32_t>();
        entry.impact = rows.value(5, row).convert<std::string>();
        entry.lc_0 = rows.value(6, row).convert<int32_t>();
        entry.node_0 = rows.value(7, row).convert<int32_t>();
        entry.beam_0 = rows.value(8, row).convert<int32_t>();
        entry.quad_0 = rows.value(9, row).convert<int32_t>();
        // Column 10 is the source; the remark that add_db_log stored is the
        // last column.
        entry.remark = rows.value(11, row).convert<std::string>();
        reply.log_entries.push_back(std::move(entry));
    }
}

}  // namespace tessarin::model::fea
