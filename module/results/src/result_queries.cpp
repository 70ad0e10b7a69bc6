#include "tessarin/model/fea/results/result_queries.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <Poco/Exception.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/database/prepared_statement.h"
#include "tessarin/model/fea/database/read_only_scope.h"
#include "tessarin/model/fea/model/entities.h"

namespace tessarin::model::fea {

namespace {

// Values are read as the connector's record set read them, by the declared
// column types (DOUBLE as double, INTEGER as a 64-bit integer narrowed to
// int32, TEXT as text), and fail with its conversion errors.
void require_value(const PreparedStatement& rows, int column) {
    if (rows.column_is_null(column)) throw Poco::InvalidAccessException("Can not convert empty value.");
}

double number_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return rows.column_double(column);
}

int32_t int32_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    const int64_t value = rows.column_int64(column);
    if (value > std::numeric_limits<int32_t>::max()) throw Poco::RangeException("Value too large.");
    if (value < std::numeric_limits<int32_t>::min()) throw Poco::RangeException("Value too small.");
    return int32_t(value);
}

std::string text_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return std::string(rows.column_text(column));
}

// Eight force columns from `first` on, in ForcesResult's field order. Rows
// written before warping moments were stored hold NULL in `mb`: that reads as
// 0.0; a NULL anywhere else fails the call.
ForcesResult forces_at(const PreparedStatement& rows, int first) {
    ForcesResult forces;
    forces.s = number_at(rows, first);
    forces.normal_force = number_at(rows, first + 1);
    forces.shear_force_y = number_at(rows, first + 2);
    forces.shear_force_z = number_at(rows, first + 3);
    forces.torsional_moment = number_at(rows, first + 4);
    forces.bending_moment_y = number_at(rows, first + 5);
    forces.bending_moment_z = number_at(rows, first + 6);
    forces.warping_moment = rows.column_is_null(first + 7) ? 0.0 : rows.column_double(first + 7);
    return forces;
}

// Steps the query's rows one at a time, straight into the reply, counting
// them on the way; no copy of the result set is ever held. The count is
// logged once the rows are read, which is also when a record set would have
// reported it; a row that does not convert stops the reading, but the rows
// are still counted and the line logged before the failure goes on, as they
// were when the whole set was fetched first.
class CountedRows {
public:
    explicit CountedRows(PreparedStatement& rows) : rows_(rows) {}

    bool next() {
        if (!rows_.next_row()) return false;
        ++count_;
        return true;
    }

    template <typename Read>
    void read_all(Read read) {
        try {
            read();
        } catch (const Poco::Exception&) {
            while (next()) {
            }
            log();
            throw;
        }
        log();
    }

private:
    void log() { QOR_LOG(0) << "entity result returned " << count_ << " records"; }

    PreparedStatement& rows_;
    std::size_t count_ = 0;
};

}  // namespace

void get_object_result(const ProjectContext& project, GetEntityResultRequest request, ForcesResultReply& reply) {
    const std::string guid = normalize_guid(request.guid);
    if (guid.empty()) return;

    PreparedStatement select(project.session,
                             "SELECT  number, beam_result.s, beam_result.n, beam_result.vy, beam_result.vz, "
                             "beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb   FROM entity INNER "
                             "JOIN beam_result ON entity.id = beam_result.entity_id WHERE guid = ? and lc = ?");
    select.bind_all(guid, request.loadcase);
    CountedRows rows(select);
    // A reply is only sent when the call succeeds, so filling it before the
    // count is logged changes nothing that a caller sees.
    reply.guid = guid;
    reply.loadcase = request.loadcase;
    rows.read_all([&] {
        while (rows.next()) reply.forces.push_back(forces_at(select, 1));
    });
}

void get_objects_results(const ProjectContext& project, GetEntitiesResultsRequest request,
                         EntitiesForcesResultsReply& reply) {
    const std::string sql =
        "SELECT  entity.id, guid, number, beam_result.lc AS lc, beam_result.s, beam_result.n, beam_result.vy, "
        "beam_result.vz, beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb  FROM entity INNER JOIN "
        "beam_result ON entity.id = beam_result.entity_id " +
        request.where_clause + " ORDER BY entity.id, lc";
    ReadOnlyScope scope(project.session, sql);
    PreparedStatement select(project.session, scope.sql());
    CountedRows rows(select);

    // The rows come sorted, so each (entity, load case) pair is one run of
    // consecutive rows and one pass groups them.
    rows.read_all([&] {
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
    });
}

}  // namespace tessarin::model::fea
