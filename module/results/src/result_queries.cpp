#include "tessarin/model/fea/results/result_queries.h"

#include <cstddef>
#include <string>

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/database/read_only_scope.h"
#include "tessarin/model/fea/model/entities.h"

namespace tessarin::model::fea {

using Poco::Data::RecordSet;
using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::now;

namespace {

// Eight force columns from `first` on, in ForcesResult's field order. Rows
// written before warping moments were stored hold NULL in `mb`: that reads as
// 0.0; a NULL anywhere else fails the call.
ForcesResult forces_at(const RecordSet& rows, std::size_t row, std::size_t first) {
    auto number = [&](std::size_t offset) { return rows.value(first + offset, row).convert<double>(); };
    ForcesResult forces;
    forces.s = number(0);
    forces.normal_force = number(1);
    forces.shear_force_y = number(2);
    forces.shear_force_z = number(3);
    forces.torsional_moment = number(4);
    forces.bending_moment_y = number(5);
    forces.bending_moment_z = number(6);
    const Poco::Dynamic::Var mb = rows.value(first + 7, row);
    forces.warping_moment = mb.isEmpty() ? 0.0 : mb.convert<double>();
    return forces;
}

}  // namespace

void get_object_result(const ProjectContext& project, GetEntityResultRequest request, ForcesResultReply& reply) {
    const std::string guid = normalize_guid(request.guid);
    if (guid.empty()) return;

    Poco::Data::Statement select =
        (project.session << "SELECT  number, beam_result.s, beam_result.n, beam_result.vy, beam_result.vz, "
                            "beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb   FROM entity INNER "
                            "JOIN beam_result ON entity.id = beam_result.entity_id WHERE guid = ? and lc = ?",
         bind(guid), bind(request.loadcase), now);
    RecordSet rows(select);
    QOR_LOG(0) << "entity result returned " << rows.rowCount() << " records";

    reply.guid = guid;
    reply.loadcase = request.loadcase;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        reply.forces.push_back(forces_at(rows, row, 1));
    }
}

void get_objects_results(const ProjectContext& project, GetEntitiesResultsRequest request,
                         EntitiesForcesResultsReply& reply) {
    const std::string sql =
        "SELECT  entity.id, guid, number, beam_result.lc AS lc, beam_result.s, beam_result.n, beam_result.vy, "
        "beam_result.vz, beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb  FROM entity INNER JOIN "
        "beam_result ON entity.id = beam_result.entity_id " +
        request.where_clause + " ORDER BY entity.id, lc";
    ReadOnlyScope scope(project.session, sql);
    Poco::Data::Statement select = (project.session << scope.sql(), now);
    RecordSet rows(select);
    QOR_LOG(0) << "entity result returned " << rows.rowCount() << " records";

    // The rows come sorted, so each (entity, load case) pair is one run of
    // consecutive rows and one pass groups them.
    std::size_t row = 0;
    while (row < rows.rowCount()) {
        const auto entity_id = rows.value(0, row).convert<Poco::Int32>();
        EntityForcesResult group;
        group.guid = rows.value(1, row).convert<std::string>();
        group.loadcase = rows.value(3, row).convert<Poco::Int32>();
        do {
            group.forces.push_back(forces_at(rows, row, 4));
            ++row;
        } while (row < rows.rowCount() && rows.value(0, row).convert<Poco::Int32>() == entity_id &&
                 rows.value(3, row).convert<Poco::Int32>() == group.loadcase);
        reply.entities_forces_result.push_back(std::move(group));
    }
}

}  // namespace tessarin::model::fea
