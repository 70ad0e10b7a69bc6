#include "tessarin/model/fea/model/designcases.h"

#include "designcases_at.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/inserted_row_id.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"
#include "time_stamps.h"

namespace tessarin::model::fea {

void add_designcase_at(const ProjectContext& project, const AddDesignCaseInfoRequest& request,
                       AddDesignCaseInfoReply& reply, std::time_t when) {
    const std::string date = design_case_date(when);
    TransactionGuard guard(project.session);
    PreparedStatement(project, "INSERT INTO designcase_info (name, creator, date) VALUES (?, ?, ?)")
        .execute(request.name, request.creator, date);
    reply.id = inserted_row_id(project);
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
    PreparedStatement select(project, "SELECT  name, creator, date  FROM designcase_info");
    while (select.next_row()) {
        DesignCaseInfo info;
        info.name = text_at(select, 0);
        info.creator = text_at(select, 1);
        info.date = text_at(select, 2);
        reply.dc_infos.push_back(std::move(info));
    }
}

}  // namespace tessarin::model::fea
