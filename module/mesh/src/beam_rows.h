#pragma once

#include <cstdint>
#include <vector>

#include "geometry_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// One curve record of a structural line's axis; only a straight line carries
// its end points here.
struct AxisCurve {
    bool line = false;
    geometry::Point3d from;
    geometry::Point3d to;
};

// What the beam mesh needs of one stored structural-line entity; its curves
// are `curves[first_curve, first_curve + curve_count)` of the owning rows.
struct BeamRow {
    bool sln = false;
    bool member = false;
    std::int32_t profile = 0;  // of the member's start
    std::uint32_t first_curve = 0;
    std::uint32_t curve_count = 0;
};

struct BeamRows {
    std::vector<BeamRow> rows;
    std::vector<AxisCurve> curves;
};

// Reads the entities of type 1 in row order through the entity query, with
// its log line, keeping only the member profiles and axis curves. A record
// that does not decode as an Entity fails here as it would in
// select_entities.
BeamRows load_beam_rows(const ProjectContext& project);

}  // namespace tessarin::model::fea
