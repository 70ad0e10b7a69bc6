#include "tessarin/model/fea/results/get_object_result.h"

#include <string>

#include "tessarin/model/fea/model/entities.h"
#include "tessarin/model/fea/results/force_rows.h"
#include "tessarin/model/fea/storage/counted_rows.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

void get_object_result(const ProjectContext& project, GetEntityResultRequest request, ForcesResultReply& reply) {
    const std::string guid = normalize_guid(request.guid);
    if (guid.empty()) return;

    PreparedStatement select(project.session,
                             "SELECT  number, beam_result.s, beam_result.n, beam_result.vy, beam_result.vz, "
                             "beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb   FROM entity INNER "
                             "JOIN beam_result ON entity.id = beam_result.entity_id WHERE guid = ? and lc = ?");
    select.bind_all(guid, request.loadcase);
    CountedRows rows(select, "entity result");
    // A reply is only sent when the call succeeds, so filling it before the
    // count is logged changes nothing that a caller sees.
    reply.guid = guid;
    reply.loadcase = request.loadcase;
    rows.read_all([&] {
        while (rows.next()) reply.forces.push_back(forces_at(select, 1));
    });
}

}  // namespace tessarin::model::fea
