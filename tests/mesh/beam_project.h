// A project to draw beams from: sections and entities are written straight
// into their tables, as stored records, so that each test states exactly the
// rows the mesh is built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Data/Statement.h>
#include <bond/ext/bytes.h>
#include <qor/log/capture.h>

#include "model_fea_types.h"
#include "temp_project.h"

namespace beam_test {

using namespace tessarin::model;

inline geometry::Point3d point(double x, double y, double z) {
    geometry::Point3d p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

inline geometry::AnyCurve straight(geometry::Point3d from, geometry::Point3d to) {
    geometry::AnyCurve curve;
    geometry::Line& line = curve.line.set();
    line.from = from;
    line.to = to;
    return curve;
}

inline geometry::AnyCurve arc() {
    geometry::AnyCurve curve;
    geometry::Arc& arc = curve.arc.set();
    arc.from = point(0, 0, 0);
    arc.third_point = point(1, 1, 0);
    arc.to = point(2, 0, 0);
    return curve;
}

// A structural line of type 1; without `profile` it has no member.
inline fea::Entity member(std::optional<std::int32_t> profile, std::vector<geometry::AnyCurve> curves) {
    fea::Entity entity;
    entity.type = 1;
    entity.no = 1;
    fea::StructuralLine& line = entity.sln.set();
    if (profile) line.member.set().start.profile = *profile;
    line.geometry = std::move(curves);
    return entity;
}

inline bond::blob section_geometry(std::vector<geometry::Point3d> outline) {
    fea::CrossSectionGeometry section;
    section.boundary.points = std::move(outline);
    return bond::to_compact_binary(section);
}

class BeamProject {
public:
    void add_section(std::int32_t number, const bond::blob& raw) {
        Poco::Data::BLOB bytes(raw.data(), raw.size());
        project.session << "insert into cross_section (number, raw) values (?, ?)",
            Poco::Data::Keywords::use(number), Poco::Data::Keywords::use(bytes), Poco::Data::Keywords::now;
    }

    void add_section(std::int32_t number, std::vector<geometry::Point3d> outline) {
        add_section(number, section_geometry(std::move(outline)));
    }

    void add_entity(const fea::Entity& entity) {
        add_raw_entity(entity.type, bond::to_compact_binary(entity), entity.no);
    }

    // A row whose record may be anything, to see how readers take it.
    void add_raw_entity(std::int32_t type, const bond::blob& raw, std::int32_t no = 1) {
        Poco::Data::BLOB bytes(raw.data(), raw.size());
        project.session << "insert into entity (number, guid, type, raw) values (?, '', ?, ?)",
            Poco::Data::Keywords::use(no), Poco::Data::Keywords::use(type), Poco::Data::Keywords::use(bytes),
            Poco::Data::Keywords::now;
    }

    std::string id(const std::string& text) const { return project.instance_id + text; }

    tessarin::test::TempProject project;
    fea::ProjectContext context = project.context();
    qor::log::capture log;
};

}  // namespace beam_test
