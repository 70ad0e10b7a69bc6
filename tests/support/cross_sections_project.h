// Cross sections created and read back through the operations, for the tests
// of storing them and of querying them.
#pragma once

#include <string>
#include <vector>

#include <Poco/Data/LOB.h>

#include "model_test.h"
#include "tessarin/model/fea/model/cross_sections.h"
#include "tessarin/model/fea/query/get_cross_section.h"

namespace tessarin::model::fea {

// Every field but number, guid and name is fixed, so sections made here differ only in those
// three; extprops holds b and h.
inline CrossSection section(int32_t number, const std::string& guid, const std::string& name) {
    CrossSection s;
    s.number = number;
    s.guid = guid;
    s.name = name;
    s.type = "rect";
    s.area = 0.06;
    s.zs = 0.15;
    s.ys = 0.1;
    s.iy = 4.5e-4;
    s.iz = 2.0e-4;
    s.iyz = 0.0;
    s.it = 4.7e-4;
    s.extprops.values = {{"b", 0.2}, {"h", 0.3}};
    return s;
}

// Three boundary points, where only the x of the second and the y of the third are set.
inline CrossSectionGeometry outline(int32_t number) {
    CrossSectionGeometry geometry;
    geometry.number = number;
    geometry.boundary.points.resize(3);
    geometry.boundary.points[1].x = 0.2;
    geometry.boundary.points[2].y = 0.3;
    return geometry;
}

class CrossSections : public ModelTest {
protected:
    // Stores s through create_cross_section and returns the id its reply carries.
    int32_t create(const CrossSection& s) {
        CreateCrossSection request;
        request.cross_section = s;
        CrossSectionCreated reply;
        create_cross_section(context, request, reply);
        return reply.id;
    }

    // where_clause is passed on unchanged; when with_extprops is false, compare the result with
    // without_extprops.
    std::vector<CrossSection> get(const std::string& where_clause, bool with_extprops) {
        GetCrossSectionRequest request;
        request.where_clause = where_clause;
        request.with_extprops = with_extprops;
        CrossSectionReply reply;
        get_cross_section(context, request, reply);
        return reply.cross_sections;
    }

    void upsert(int32_t number, const CrossSectionGeometry& geometry) {
        tessarin::PutObject<CrossSectionGeometry> request;
        request.key = number;
        request.value = geometry;
        tessarin::GenericReply reply;
        upsert_cross_section_geometry(context, request, reply);
        // Any field the reply fills in makes it differ from a default GenericReply and fails the
        // test.
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }

    // The raw blob of each stored row, ordered by id, which for this AUTOINCREMENT column follows
    // insertion order.
    std::vector<Poco::Data::BLOB> raws() {
        std::vector<Poco::Data::BLOB> records;
        project.session << "SELECT raw FROM cross_section ORDER BY id", Poco::Data::Keywords::into(records),
            Poco::Data::Keywords::now;
        return records;
    }
};

// Works on a copy and resets extprops, giving what a query without extprops should return for s.
inline CrossSection without_extprops(CrossSection s) {
    s.extprops = {};
    return s;
}

}  // namespace tessarin::model::fea
