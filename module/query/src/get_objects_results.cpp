#include "tessarin/model/fea/query/get_objects_results.h"

#include <string>
#include <utility>

#include "tessarin/model/fea/query/caller_sql.h"
#include "tessarin/model/fea/results/force_rows.h"
#include "tessarin/model/fea/storage/counted_rows.h"

namespace tessarin::model::fea {

void get_objects_results(const ProjectContext& project, GetEntitiesResultsRequest request,
                         EntitiesForcesResultsReply& reply) {
    // Unlike the other operations' conditions, this one brings its own WHERE.
    const std::string& where_filter = request.where_clause;
    const std::string sql =
        "SELECT  entity.id, guid, number, beam_result.lc AS lc, beam_result.s, beam_result.n, beam_result.vy, "
        "beam_result.vz, beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb  FROM entity INNER JOIN "
        "beam_result ON entity.id = beam_result.entity_id " +
        where_filter + " ORDER BY entity.id, lc";
    CallerSql checked(project.session, sql, CallerSqlAccess::read_only);
    PreparedStatement& select = checked.statement();
    CountedRows rows(select, "entity result");

    // The rows come sorted, so each (entity, load case) pair is one run of
    // consecutive rows and one pass groups them.
    const auto group_rows = [&] {
        bool more = rows.next();
        while (more) {
            const int32_t entity_id = int32_at(select, 0);
            EntityForcesResult group;
            group.guid = text_at(select, 1);
            group.loadcase = int32_at(select, 3);
            do {
                group.forces.push_back(forces_at(select, 4));
                more = rows.next();
            } while (more && int32_at(select, 0) == entity_id && int32_at(select, 3) == group.loadcase);
            reply.entities_forces_result.push_back(std::move(group));
        }
    };
    checked.run([&] { rows.read_all(group_rows); });
}

}  // namespace tessarin::model::fea
