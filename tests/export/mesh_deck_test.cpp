/*
 * Builds fea::Entity values through small helpers, adds each case's entities to a fresh
 * DeckProject and expects mesh_deck() to return mesh_header, then the case's records, then
 * "end\n". Every point shares one position and axis pair, so point records differ only in number
 * and fix token. Line cases vary the member, the start profile, the excentricities and the
 * segments, and area cases vary thickness and loop kinds. The last cases pin which entities give
 * no record at all and which alternative is written when an entity holds two.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deck_project.h"

using namespace deck_test;

namespace {

// Point3d is filled field by field; at and vec let each case give coordinates in one call.
geometry::Point3d at(double x, double y, double z) {
    geometry::Point3d p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

geometry::Vector3 vec(double x, double y, double z) {
    geometry::Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Switches the curve to its line alternative: the start is set through the reference set()
// returns, the end through value().
geometry::AnyCurve straight(geometry::Point3d from, geometry::Point3d to) {
    geometry::AnyCurve curve;
    curve.line.set().from = from;
    curve.line.value().to = to;
    return curve;
}

// Only the arc's end is given; cases use it as a segment the deck does not write out, expected as
// the line "$ unknown geometry segment type".
geometry::AnyCurve arc() {
    geometry::AnyCurve curve;
    curve.arc.set().to = at(1, 1, 0);
    return curve;
}

// Direction, kind and reference frame are passed straight through, including directions cast from
// integers outside the named ones.
fea::Support support(fea::SupportDirection direction, fea::SupportKind kind, fea::SupportReference reference) {
    fea::Support s;
    s.id = direction;
    s.kind = kind;
    s.ref_cs = reference;
    return s;
}

// Every point gets position (1, -0.25, 0) and the same x and z axes; an empty support list leaves
// supports unset rather than set and empty.
fea::Entity point(std::int32_t no, std::vector<fea::Support> supports) {
    fea::Entity entity;
    entity.no = no;
    fea::StructuralPoint& spt = entity.spt.set();
    spt.position = at(1, -0.25, 0);
    spt.coordinate_system.x = vec(1, 0, 0);
    spt.coordinate_system.z = vec(0, 0, 1);
    if (!supports.empty()) spt.supports.set(std::move(supports));
    return entity;
}

// A line with a member when `profile` is given, its excentricities at start
// and end.
fea::Entity line(std::int32_t no, std::optional<std::int32_t> profile, geometry::Vector3 start_excentricity,
                 geometry::Vector3 end_excentricity, std::vector<geometry::AnyCurve> segments) {
    fea::Entity entity;
    entity.no = no;
    fea::StructuralLine& sln = entity.sln.set();
    if (profile) {
        fea::Member& member = sln.member.set();
        member.start.profile = *profile;
        member.start.excentricity = start_excentricity;
        // The end profile is a fixed 99; no expected record shows it, since sno carries only the
        // start profile.
        member.end.profile = 99;
        member.end.excentricity = end_excentricity;
    }
    sln.geometry = std::move(segments);
    return entity;
}

fea::Entity area(std::int32_t no, double thickness, std::vector<geometry::Loop> loops) {
    fea::Entity entity;
    entity.no = no;
    fea::StructuralArea& sar = entity.sar.set();
    sar.thickness = thickness;
    sar.loops = std::move(loops);
    return entity;
}

geometry::Loop loop(geometry::LoopKind kind, std::vector<geometry::AnyCurve> curves) {
    geometry::Loop l;
    l.kind = kind;
    l.curves = std::move(curves);
    return l;
}

struct DeckCase {
    std::string name;
    std::vector<fea::Entity> entities;
    std::string records;  // what stands between the header and "end"
};

TEST(MeshDeck, Records) {
    using namespace tessarin::model::fea;
    const geometry::Vector3 none = vec(0, 0, 0);
    const geometry::Vector3 offset = vec(0.1, -0.2, 0.3);
    const geometry::AnyCurve along_x = straight(at(0, 0, 0), at(5, 0, 0));

    // Gets a point first, then an empty line through sln.set(); the last case expects only the spt
    // record for it.
    fea::Entity point_and_line = point(8, {});
    point_and_line.sln.set();
    // Numbered but with no alternative set, so no record is expected for it.
    fea::Entity nothing_set;
    nothing_set.no = 9;

    // Worked values in the expected text: start profile 0 counts as no member section (case two);
    // an excentricity of 0.000005 is under 1e-5 and dropped while 0.00001 is kept (case four);
    // area 1 with thickness 0 prints t 0.0010 while area 2 keeps 0.25; loop kind 2 is written as
    // in; point 2, with only elastic and free supports, gets no fix token.
    const std::vector<DeckCase> cases = {
        {"points and their fixed directions",
         {point(1, {support(kSupport_X, kSupport_Fixed, kSupport_Global), support(kSupport_RZ, kSupport_Fixed, kSupport_Local)}),
          point(2, {support(kSupport_Y, kSupport_Elastic, kSupport_Global), support(kSupport_Z, kSupport_Free, kSupport_Local)}),
          point(3, {}),
          point(4, {support(static_cast<SupportDirection>(7), kSupport_Fixed, kSupport_Local),
                    support(kSupport_W, kSupport_Fixed, kSupport_Local), support(kSupport_Y, kSupport_Fixed, kSupport_Global)})},
         "spt 1 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000 fix pxlmz\n"
         "spt 2 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000\n"
         "spt 3 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000\n"
         "spt 4 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000 fix lmbpy\n"},
        {"line whose member has no start profile writes neither section nor excentricities",
         {line(1, 0, offset, offset, {along_x})},
         "sln 1 slnb x1 0.0000 0.0000 0.0000 x2 5.0000 0.0000 0.0000\n"},
        {"line with member, excentricities and a segment that is not a line",
         {line(2, 3, offset, offset, {along_x, arc()})},
         "sln 2 sno 3 \n"
         " exa 0.1000 -0.2000 0.3000 exe 0.1000 -0.2000 0.3000 slnb x1 0.0000 0.0000 0.0000 x2 5.0000 0.0000 0.0000\n"
         "$ unknown geometry segment type\n"},
        {"excentricities shorter than 1e-5 are left out",
         {line(3, 1, vec(0.000005, 0, 0), vec(0.00001, 0, 0), {along_x})},
         "sln 3 sno 1 \n"
         " exe 0.0000 0.0000 0.0000 slnb x1 0.0000 0.0000 0.0000 x2 5.0000 0.0000 0.0000\n"},
        {"lines without segments still end their line",
         {line(4, std::nullopt, none, none, {}), line(5, 2, none, none, {}), line(6, 2, offset, none, {}),
          point(7, {})},
         "sln 4\n"
         "sln 5 sno 2 \n"
         "sln 6 sno 2 \n"
         " exa 0.1000 -0.2000 0.3000\n"
         "spt 7 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000\n"},
        {"areas with outer and inner loops",
         {area(1, 0, {loop(geometry::kOuterLoop, {arc(), straight(at(0, 0, 0), at(1, 0, 0))}),
                      loop(geometry::kInnerLoop, {straight(at(0.2, 0.2, 0), at(0.4, 0.2, 0))})}),
          area(2, 0.25, {loop(static_cast<geometry::LoopKind>(2), {straight(at(0, 0, 0), at(0, 1, 0))})})},
         "sar 1 t 0.0010 mctl 1\n"
         "$ unknown geometry segment type\n"
         " sarb out ;  slnb x1 0.0000 0.0000 0.0000 x2 1.0000 0.0000 0.0000\n"
         " sarb in ;  slnb x1 0.2000 0.2000 0.0000 x2 0.4000 0.2000 0.0000\n"
         "sar 2 t 0.2500 mctl 1\n"
         " sarb in ;  slnb x1 0.0000 0.0000 0.0000 x2 0.0000 1.0000 0.0000\n"},
        {"entities numbered 0 or below, or holding nothing, have no record",
         {point(0, {}), line(-1, 1, none, none, {along_x}), area(0, 0.2, {}), nothing_set},
         ""},
        {"an entity holding a point and a line is written as the point",
         {point_and_line},
         "spt 8 x 1.0000 -0.2500 0.0000 sx 1.0000 0.0000 0.0000 nx 0.0000 0.0000 1.0000\n"},
    };
    // A fresh DeckProject per case keeps one case's entities out of the next deck; SCOPED_TRACE
    // tags any failure with the case name.
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeckProject deck;
        for (const fea::Entity& entity : c.entities) deck.add_entity(entity);
        EXPECT_EQ(deck.mesh_deck(), mesh_header + c.records + "end\n");
    }
}

}  // namespace
