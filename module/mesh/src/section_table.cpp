/*
 * Builds the table of section shapes by section number: each cross_section row's stored geometry
 * is decoded, its outline cleaned, and the cap triangles and band indices are worked out from the
 * cleaned outline.
 */
#include "section_table.h"

#include <bond/ext/bytes.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/mesh/beam_extrusion.h"
#include "tessarin/model/fea/mesh/section_cap.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

std::map<std::int32_t, SectionShape> load_section_table(const ProjectContext& project) {
    std::map<std::int32_t, SectionShape> sections;
    PreparedStatement select(project, "select number, raw from cross_section");
    while (select.next_row()) {
        // Narrowed to the low 32 bits, as an integer read into an int32.
        const auto number = static_cast<std::int32_t>(select.column_int64(0));
        const auto record = bond::from_compact_binary<CrossSectionGeometry>(select.column_bytes(1));
        // The record is decoded before this check, so a repeated number still costs a decode; the
        // first row read keeps its place.
        if (sections.contains(number)) continue;
        Outline outline;
        outline.reserve(record.boundary.points.size());
        for (const geometry::Point3d& point : record.boundary.points)
            outline.emplace_back(point.x, point.y, point.z);
        // The band is worked out only after cleaning, because the cap triangles index the cleaned
        // points, not the stored ones.
        SectionShape shape{clean_section_outline(outline), {}};
        shape.band = band_indices(shape.outline.size(), cap_triangles(shape.outline));
        sections.emplace(number, std::move(shape));
    }
    return sections;
}

}  // namespace tessarin::model::fea
