/*
 * Keeps the log of calculation runs in table db_log. add_db_log stamps each request with the UTC
 * date and the seconds since midnight of the call, then inserts one row inside a transaction.
 * get_db_log reads every row back into the reply, in the order the query yields them.
 */
#include <qor/log/global_log.h>

#include "db_log_at.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"
#include "time_stamps.h"

namespace tessarin::model::fea {

void add_db_log_at(const ProjectContext& project, const AddDBLog& request, std::time_t when) {
    // For example, when = 90061 gives yyyy 1970, mm 1, dd 2 and sec 3661, which is one hour, one
    // minute and one second.
    const UtcStamp stamp = utc_stamp(when);
    TransactionGuard guard(project.session);
    PreparedStatement(project,
                      "INSERT INTO db_log (yyyy, mm, dd, sec, impact, lc_min, node_min, beam_min, quad_min, source, "
                      "remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .execute(stamp.yyyy, stamp.mm, stamp.dd, stamp.sec, request.impact, request.lc_0, request.node_0,
                 request.beam_0, request.quad_0, request.source, request.remark);
    // The commit is reached only if the insert did not throw.
    guard.commit();
}

void add_db_log(const ProjectContext& project, AddDBLog request, tessarin::GenericReply&) {
    // Uses the wall clock of the call, while add_db_log_at lets a fixed instant be checked.
    add_db_log_at(project, request, std::time(nullptr));
}

void get_db_log(const ProjectContext& project, GetDBLog, DBLogReply& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_db_log";
    PreparedStatement select(project, "SELECT * FROM db_log");
    while (select.next_row()) {
        DBLog entry;
        // The reads start at index 1, past a first column of SELECT * that the insert never sets.
        entry.yyyy = int32_at(select, 1);
        entry.mm = int32_at(select, 2);
        entry.dd = int32_at(select, 3);
        entry.sec = int32_at(select, 4);
        entry.impact = text_at(select, 5);
        entry.lc_0 = int32_at(select, 6);
        entry.node_0 = int32_at(select, 7);
        entry.beam_0 = int32_at(select, 8);
        entry.quad_0 = int32_at(select, 9);
        // Column 10 is the source; the remark that add_db_log stored is the
        // last column.
        entry.remark = text_at(select, 11);
        reply.log_entries.push_back(std::move(entry));
    }
}

}  // namespace tessarin::model::fea
