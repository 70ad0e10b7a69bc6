#include "tessarin/model/fea/model/access_infos.h"

#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void add_access_infos(const ProjectContext& project, AddAccessInfosRequest request, tessarin::GenericReply&) {
    {
        TransactionGuard guard(project.session);
        int count = 0;
        for (AccessInfo& info : request.access_infos) {
            project.session << "insert into access_info (id, vers, nerr, nwarn, prg, relvers) values (?, ?, ?, ?, ?, ?)",
                use(info.id), use(info.vers), use(info.nerr), use(info.nwarn), use(info.prg), use(info.relvers), now;
            ++count;
        }
        guard.commit();
        QOR_LOG(qor::log::info) << project.instance_id << ": imported " << count << " access_info";
    }
    {
        TransactionGuard guard(project.session);
        int count = 0;
        for (AccessTitle& title : request.access_titles) {
            project.session << "insert into access_title (info_id, head) values (?, ?)", use(title.info_id),
                use(title.head), now;
            ++count;
        }
        guard.commit();
        QOR_LOG(qor::log::info) << project.instance_id << ": imported " << count << " access_title";
    }
    TransactionGuard guard(project.session);
    project.session << "CREATE VIEW IF NOT EXISTS access_infos_demo AS SELECT prg,nerr,nwarn,access_title.head FROM "
                       "access_info LEFT JOIN access_title ON access_info.id = access_title.info_id",
        now;
    guard.commit();
}

}  // namespace tessarin::model::fea
