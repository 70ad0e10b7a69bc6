/*
 * Imports access records and their titles, then creates a view that joins them. import_rows holds
 * the steps both lists share: open a guard, prepare the insert and run it once per row, commit,
 * and log the count. add_access_infos calls it for the records first and the titles second, then
 * creates the view in a third transaction.
 */
#include "tessarin/model/fea/model/access_infos.h"

#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

// Each list is its own transaction. Its statement is compiled only when the
// list has rows: an empty list never touched its table, and still does not.
template <typename Row, typename Write>
void import_rows(const ProjectContext& project, const std::vector<Row>& rows, const char* table, const char* sql,
                 Write write) {
    // The guard is opened even for an empty list, so the commit and the log line happen either
    // way.
    TransactionGuard guard(project.session);
    if (!rows.empty()) {
        PreparedStatement insert(project, sql);
        for (const Row& row : rows) write(insert, row);
    }
    guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": imported " << rows.size() << " " << table;
}

}  // namespace

void add_access_infos(const ProjectContext& project, AddAccessInfosRequest request, tessarin::GenericReply&) {
    import_rows(project, request.access_infos, "access_info",
                "insert into access_info (id, vers, nerr, nwarn, prg, relvers) values (?, ?, ?, ?, ?, ?)",
                [](PreparedStatement& insert, const AccessInfo& info) {
                    insert.execute(info.id, info.vers, info.nerr, info.nwarn, info.prg, info.relvers);
                });
    import_rows(project, request.access_titles, "access_title", "insert into access_title (info_id, head) values (?, ?)",
                [](PreparedStatement& insert, const AccessTitle& title) { insert.execute(title.info_id, title.head); });
    // The view only names the two tables, so it can be created whether or not any rows were
    // stored, and IF NOT EXISTS lets repeated calls pass.
    TransactionGuard guard(project.session);
    PreparedStatement(project.session,
                      "CREATE VIEW IF NOT EXISTS access_infos_demo AS SELECT prg,nerr,nwarn,access_title.head FROM "
                      "access_info LEFT JOIN access_title ON access_info.id = access_title.info_id")
        .execute();
    guard.commit();
}

}  // namespace tessarin::model::fea
