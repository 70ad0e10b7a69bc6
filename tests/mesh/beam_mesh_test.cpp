#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <bond/core/exception.h>
#include <gtest/gtest.h>

#include "beam_project.h"
#include "tessarin/model/fea/mesh/get_mesh_for_beams.h"

using namespace beam_test;
using tessarin::model::fea::get_mesh_for_beams;
using tessarin::model::fea::MeshQuery;
using tessarin::model::fea::MeshQueryResponse;

namespace {

MeshQueryResponse draw(BeamProject& beams, std::int32_t mesh_type = 2) {
    MeshQuery query;
    query.object_id = "ignored";
    query.mesh_type = mesh_type;
    MeshQueryResponse reply;
    beams.log.clear();
    get_mesh_for_beams(beams.context, query, reply);
    return reply;
}

// Every line of one call, with the skip lines between its fixed lines.
std::vector<std::string> call_log(const BeamProject& beams, std::size_t sections, std::size_t entities,
                                  const std::vector<std::string>& skips, std::size_t vertices) {
    std::vector<std::string> lines = {
        beams.id(": get_mesh_for_beams()"),
        beams.id(": get_mesh_for_beams: load sections"),
        beams.id(": sections # " + std::to_string(sections)),
        beams.id(": load structural lines"),
        beams.id("select entities which type=1"),
        beams.id(": entities # " + std::to_string(entities)),
    };
    for (const std::string& skip : skips) lines.push_back(beams.id(skip));
    lines.push_back(beams.id(": created mesh with " + std::to_string(vertices) + " vertices."));
    return lines;
}

void expect_vertex(const geometry::Point3d& actual, const geometry::Point3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// The section's local x runs along the member, so its outline lies in x = 0.
const std::vector<geometry::Point3d> closed_rectangle = {
    point(0, -0.1, -0.2), point(0, 0.1, -0.2), point(0, 0.1, 0.2), point(0, -0.1, 0.2), point(0, -0.1, -0.2)};

TEST(BeamMesh, OnlyTriangleMeshesAreDrawn) {
    BeamProject beams;
    beams.add_section(1, closed_rectangle);
    EXPECT_THROW(
        try { draw(beams, 3); } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "mesh_type not supported");
            throw;
        },
        std::runtime_error);
    EXPECT_EQ(beams.log.texts(), std::vector<std::string>{beams.id(": get_mesh_for_beams()")});
}

TEST(BeamMesh, EmptyProjectLogsEveryStep) {
    BeamProject beams;
    const MeshQueryResponse reply = draw(beams);
    EXPECT_TRUE(reply.mesh.vertices.empty());
    EXPECT_EQ(beams.log.texts(), call_log(beams, 0, 0, {}, 0));
}

// A closed solid with one orientation: every edge of a triangle is met,
// reversed, by exactly one other triangle. A missing face leaves edges
// unmatched; a face turned the wrong way meets an edge in the same direction.
void expect_closed_solid(const std::vector<geometry::Point3d>& vertices, std::size_t first = 0) {
    using Key = std::array<long long, 3>;
    const auto key = [](const geometry::Point3d& p) {
        return Key{std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = first; t + 2 < vertices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k)
            ++edges[{key(vertices[t + k]), key(vertices[t + (k + 1) % 3])}];
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "edge used twice in one direction";
        const auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "edge without its reverse";
    }
}

TEST(BeamMesh, StraightRectangularMemberIsAClosedBox) {
    BeamProject beams;
    beams.add_section(1, closed_rectangle);
    beams.add_entity(member(1, {straight(point(0, 0, 0), point(4, 0, 0))}));
    // Only entities of type 1 are drawn, whatever else they hold.
    fea::Entity other_type = member(1, {straight(point(0, 0, 0), point(0, 4, 0))});
    other_type.type = 2;
    beams.add_entity(other_type);

    const MeshQueryResponse reply = draw(beams);

    // Along +X the section's y maps to -Y and its z to -Z; the closing corner
    // was cleaned away. Four sides, the last from the last corner back to the
    // first, then two triangles at each end.
    const geometry::Point3d p[] = {point(0, 0.1, 0.2), point(0, -0.1, 0.2), point(0, -0.1, -0.2), point(0, 0.1, -0.2)};
    const geometry::Point3d q[] = {point(4, 0.1, 0.2), point(4, -0.1, 0.2), point(4, -0.1, -0.2), point(4, 0.1, -0.2)};
    const std::vector<geometry::Point3d> sides = {
        p[0], q[0], q[1], q[1], p[1], p[0],
        p[1], q[1], q[2], q[2], p[2], p[1],
        p[2], q[2], q[3], q[3], p[3], p[2],
        p[3], q[3], q[0], q[0], p[0], p[3],
    };
    ASSERT_EQ(reply.mesh.vertices.size(), 36u);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expect_vertex(reply.mesh.vertices[i], sides[i]);
    }
    for (std::size_t i = sides.size(); i < 30; ++i) EXPECT_DOUBLE_EQ(reply.mesh.vertices[i].x, 0.0);
    for (std::size_t i = 30; i < 36; ++i) EXPECT_DOUBLE_EQ(reply.mesh.vertices[i].x, 4.0);
    expect_closed_solid(reply.mesh.vertices);
    EXPECT_EQ(beams.log.texts(), call_log(beams, 1, 1, {}, 36));
}

TEST(BeamMesh, NotchedSectionsAreClosedSolidsAtAnyAngle) {
    const double b = 0.15, h = 0.5, t = 0.03, w = 0.01;
    BeamProject beams;
    // Starting mid-flange, no corner of the I lies on a line through the
    // first point and the corner kept before it, so cleaning keeps them all.
    beams.add_section(2, {point(0, 0, 0), point(0, b, 0), point(0, b, t), point(0, w, t), point(0, w, h - t),
                          point(0, b, h - t), point(0, b, h), point(0, -b, h), point(0, -b, h - t),
                          point(0, -w, h - t), point(0, -w, t), point(0, -b, t), point(0, -b, 0), point(0, 0, 0)});
    // The channel walks clockwise, against the I-section.
    beams.add_section(3, {point(0, 0, 0), point(0, 0, 1), point(0, 1, 1), point(0, 1, 0.9), point(0, 0.1, 0.9),
                          point(0, 0.1, 0.1), point(0, 1, 0.1), point(0, 1, 0)});
    beams.add_entity(member(2, {straight(point(0, 0, 0), point(3, 2, 1))}));
    beams.add_entity(member(3, {straight(point(0, 0, 0), point(0, 0, -2))}));

    const std::vector<geometry::Point3d> vertices = draw(beams).mesh.vertices;

    // Per member: 6 per outline edge, and 3 per cap triangle (n - 2) at each end.
    ASSERT_EQ(vertices.size(), (13 * 6 + 2 * 11 * 3) + (8 * 6 + 2 * 6 * 3));
    expect_closed_solid(vertices);
}

TEST(BeamMesh, VerticalMemberTurnsTheSectionAboutGlobalX) {
    BeamProject beams;
    beams.add_section(4, {point(0, 0, 0), point(0, 1, 0), point(0, 0, 1)});
    beams.add_entity(member(4, {straight(point(0, 0, 0), point(0, 0, 3))}));

    const MeshQueryResponse reply = draw(beams);

    // Along +Z the section's y maps to +Y and its z to -X.
    ASSERT_EQ(reply.mesh.vertices.size(), 24u);
    expect_vertex(reply.mesh.vertices[0], point(0, 0, 0));
    expect_vertex(reply.mesh.vertices[1], point(0, 0, 3));
    expect_vertex(reply.mesh.vertices[2], point(0, 1, 3));
    expect_vertex(reply.mesh.vertices[8], point(-1, 0, 3));
}

TEST(BeamMesh, FirstRowOfASectionNumberWins) {
    BeamProject beams;
    beams.add_section(5, closed_rectangle);
    beams.add_section(5, {point(0, 0, 0), point(0, 1, 0), point(0, 0, 1)});
    beams.add_entity(member(5, {straight(point(0, 0, 0), point(4, 0, 0))}));

    EXPECT_EQ(draw(beams).mesh.vertices.size(), 36u);
    EXPECT_EQ(beams.log.texts()[2], beams.id(": sections # 1"));
}

TEST(BeamMesh, AppendsToTheReplyAndTouchesOnlyVertices) {
    BeamProject beams;
    beams.add_section(1, closed_rectangle);
    beams.add_entity(member(1, {straight(point(0, 0, 0), point(4, 0, 0))}));

    MeshQueryResponse reply;
    reply.mesh.vertices.push_back(point(9, 9, 9));
    reply.mesh.indices = {3, 0, 0, 0};
    MeshQuery query;
    query.mesh_type = 2;
    get_mesh_for_beams(beams.context, query, reply);

    ASSERT_EQ(reply.mesh.vertices.size(), 37u);
    expect_vertex(reply.mesh.vertices[0], point(9, 9, 9));
    EXPECT_EQ(reply.mesh.indices, (std::vector<std::uint32_t>{3, 0, 0, 0}));
    EXPECT_TRUE(reply.mesh.outlines.empty());
    EXPECT_TRUE(reply.mesh.baryo.empty());
    EXPECT_TRUE(reply.mesh.node_to_vertices.empty());
    EXPECT_TRUE(reply.mesh.inner_edges.empty());
    EXPECT_EQ(beams.log.texts().back(), beams.id(": created mesh with 37 vertices."));
}

struct SkipCase {
    std::string name;
    std::vector<geometry::Point3d> section_7;  // empty: section 7 holds extended properties
    std::vector<fea::Entity> entities;
    std::vector<std::string> skips;
    std::size_t vertices;
};

TEST(BeamMesh, DefectsLeaveOutOnlyTheirCurve) {
    const auto x_axis = straight(point(0, 0, 0), point(4, 0, 0));
    fea::Entity point_of_type_1;
    point_of_type_1.type = 1;
    point_of_type_1.spt.set();
    fea::Entity end_profile_only = member(0, {x_axis});
    end_profile_only.sln.value().member.value().end.profile = 7;

    const std::vector<SkipCase> cases = {
        {"entity of type 1 that is no line", closed_rectangle, {point_of_type_1}, {": skip non-SLN"}, 0},
        {"line without member, once per curve",
         closed_rectangle,
         {member(std::nullopt, {x_axis, x_axis, arc()})},
         {": skip SLN without member", ": skip SLN without member", ": skip SLN without member"},
         0},
        {"start profile 0 or below; the end profile is not read",
         closed_rectangle,
         {member(-2, {x_axis}), end_profile_only},
         {": skip SLN without CS", ": skip SLN without CS"},
         0},
        {"outline of two distinct points",
         {point(0, 0, 0), point(0, 1, 0)},
         {member(7, {x_axis})},
         {": skip SLN with invalid CS polygon"},
         0},
        {"three points of which the last repeats the first",
         {point(0, 0, 0), point(0, 1, 0), point(0, 0, 0.0005)},
         {member(7, {x_axis})},
         {": skip SLN with invalid CS polygon"},
         0},
        {"section row that still holds extended properties",
         {},
         {member(7, {x_axis})},
         {": skip SLN with invalid CS polygon"},
         0},
        {"arc and a line of zero length",
         closed_rectangle,
         {member(7, {arc(), straight(point(1, 1, 1), point(1, 1, 1))})},
         {": skip SLN with invalid qor::geo geometry", ": skip SLN with invalid qor::geo geometry"},
         0},
        {"line without curves", closed_rectangle, {member(7, {})}, {}, 0},
        {"a bad curve beside good ones",
         closed_rectangle,
         {member(7, {x_axis, arc(), straight(point(4, 0, 0), point(4, 4, 0))})},
         {": skip SLN with invalid qor::geo geometry"},
         72},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeamProject beams;
        if (c.section_7.empty()) {
            fea::DDataCluster properties;
            properties.values["weight"] = 78.5;
            beams.add_section(7, bond::to_compact_binary(properties));
        } else {
            beams.add_section(7, c.section_7);
        }
        for (const fea::Entity& entity : c.entities) beams.add_entity(entity);

        EXPECT_EQ(draw(beams).mesh.vertices.size(), c.vertices);
        EXPECT_EQ(beams.log.texts(), call_log(beams, 1, c.entities.size(), c.skips, c.vertices));
    }
}

TEST(BeamMesh, ProfileWithoutStoredSectionEndsTheCall) {
    BeamProject beams;
    beams.add_section(1, closed_rectangle);
    const auto x_axis = straight(point(0, 0, 0), point(4, 0, 0));
    // The failure comes where the sweep reaches the first curve that needs
    // the section: after the lines of the rows before it, and not for a
    // line without curves.
    beams.add_entity(member(std::nullopt, {x_axis}));
    beams.add_entity(member(9, {}));
    beams.add_entity(member(9, {x_axis}));
    beams.add_entity(member(std::nullopt, {x_axis}));
    EXPECT_THROW(
        try { draw(beams); } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid map<K, T> key");
            throw;
        },
        std::out_of_range);
    const std::vector<std::string> log = beams.log.texts();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], beams.id(": entities # 4"));
    EXPECT_EQ(log.back(), beams.id(": skip SLN without member"));
}

TEST(BeamMesh, UndecodableSectionEndsTheCall) {
    BeamProject beams;
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff};
    beams.add_section(1, bond::blob(garbage, sizeof garbage));
    EXPECT_THROW(draw(beams), bond::Exception);
    EXPECT_EQ(beams.log.texts().back(), beams.id(": get_mesh_for_beams: load sections"));
}

}  // namespace

// Rows that another writer or a caller's SQL left with NULLs: a NULL number
// is a section 0 of its own (which no member can use), and a NULL record
// decodes as no bytes would.
TEST(BeamMesh, NullSectionColumnsReadAsZeroAndNoBytes) {
    BeamProject beams;
    beams.add_section(1, closed_rectangle);
    beams.project.exec("UPDATE cross_section SET number = NULL");
    beams.add_section(5, closed_rectangle);
    beams.add_entity(member(5, {straight(point(0, 0, 0), point(4, 0, 0))}));
    EXPECT_EQ(draw(beams).mesh.vertices.size(), 36u);
    EXPECT_EQ(beams.log.texts()[2], beams.id(": sections # 2"));

    beams.project.exec("UPDATE cross_section SET raw = NULL WHERE number IS NULL");
    EXPECT_THROW(draw(beams), bond::Exception);
}
