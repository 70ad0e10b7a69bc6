#include "section_table.h"

#include <span>

#include <Poco/Data/LOB.h>
#include <Poco/Data/Statement.h>
#include <bond/ext/bytes.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/mesh/section_cap.h"

namespace tessarin::model::fea {

std::map<std::int32_t, SectionShape> load_section_table(Poco::Data::Session& session) {
    using Poco::Data::Keywords::into;
    using Poco::Data::Keywords::range;

    std::map<std::int32_t, SectionShape> sections;
    std::int32_t number = 0;
    Poco::Data::BLOB raw;
    Poco::Data::Statement select(session);
    select << "select number, raw from cross_section", into(number), into(raw), range(0, 1);
    while (!select.done()) {
        if (select.execute() == 0) break;
        const auto record = bond::from_compact_binary<CrossSectionGeometry>(
            std::span<const std::uint8_t>(raw.content().data(), raw.size()));
        if (sections.contains(number)) continue;
        Outline outline;
        outline.reserve(record.boundary.points.size());
        for (const geometry::Point3d& point : record.boundary.points)
            outline.emplace_back(point.x, point.y, point.z);
        SectionShape shape{clean_section_outline(outline), {}};
        shape.cap = cap_triangles(shape.outline);
        sections.emplace(number, std::move(shape));
    }
    return sections;
}

}  // namespace tessarin::model::fea
