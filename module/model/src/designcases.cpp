#include "tessarin/model/fea/model/designcases.h"

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>

#include "designcases_at.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"
#include "time_stamps.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void add_designcase_at(const ProjectContext& project, const AddDesignCaseInfoRequest& request,
                       AddDesignCaseInfoReply& reply, std::time_t when) {
    std::string date = design_case_date(when);
    std::string name = request.name;
    std::string creator = request.creator;
    TransactionGuard guard(project.session);
    project.session << "INSERT INTO designcase_info (name, creator, date) VALUES (?, ?, ?)", use(name), use(creator),
        use(date), now;
    project.session << "SELECT LAST_INSERT_ROWID()", into(reply.id), now;
    guard.commit();
}

void add_designcase(const ProjectContext& project, AddDesignCaseInfoRequest request,
                    AddDesignCaseInfoReply& reply) {
    add_designcase_at(project, request, reply, std::time(nullptr));
}

void get_designcase(const ProjectContext& project, GetDesignCaseInfoRequest request, DesignCaseInfoReply& reply) {
    if (request.id != 0) {
        // NULL reads as an empty text, and an id that matches no row leaves
        // all three empty: the caller gets one record either way. The id is
        // the key, so there is no second row to read.
        DesignCaseInfo info;
        PreparedStatement select(project, "SELECT  name, creator, date  FROM designcase_info WHERE id = ?");
        select.bind_all(request.id);
        if (select.next_row()) {
            info.name = select.column_text(0);
            info.creator = select.column_text(1);
            info.date = select.column_text(2);
        }
        reply.dc_infos.push_back(std::move(info));
        return;
    }
    Poco::Data::Statement select(project.session);
    select << "SELECT  name, creator, date  FROM designcase_info", now;
    Poco::Data::RecordSet rows(select);
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        DesignCaseInfo info;
        info.name = rows.value(0, row).convert<std::string>();
        info.creator = rows.value(1, row).convert<std::string>();
        info.date = rows.value(2, row).convert<std::string>();
        reply.dc_infos.push_back(std::move(info));
    }
}

}  // namespace tessarin::model::fea
