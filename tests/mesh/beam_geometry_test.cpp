/*
 * Tests the pieces that turn a beam section into a mesh. clean_section_outline thins an outline of
 * repeated, closing and collinear points. section_frame with place_ring sets local points around a
 * point on the member, and band_indices with append_band joins a start ring and an end ring with
 * side triangles and caps. cap_triangles fills an outline with triangles. Outlines are qor::geo
 * points with the section in local (y, z), while placed vertices are the model's own Point3d;
 * rings, bands and cleaning are checked point by point, and caps by orientation and total area
 * rather than by exact indices.
 */
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tessarin/model/fea/mesh/beam_extrusion.h"
#include "tessarin/model/fea/mesh/section_cap.h"
#include "tessarin/model/fea/mesh/section_outline.h"

using namespace tessarin::model::fea;
using qor::geo::Point3d;
using qor::geo::Vector3d;
using Vertex = tessarin::model::geometry::Point3d;

namespace {

// All three coordinates must agree within 1e-9.
void expect_near(const Point3d& actual, const Point3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

void expect_outline(const Outline& actual, const Outline& expected) {
    // ASSERT ends the helper on a size mismatch, so the loop never indexes past the shorter
    // outline.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        expect_near(actual[i], expected[i]);
    }
}

struct CleaningCase {
    std::string name;
    Outline outline;
    Outline cleaned;
};

TEST(SectionOutline, Cleaning) {
    // In the direction case, (2, 0, 0) lies on the line of the first two points but is kept,
    // because by then (1, 1, 0) is the last point kept.
    const std::vector<CleaningCase> cases = {
        {"rectangle closed by its first corner",
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}},
        {"point on the line through the first and the last kept point",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"opposite direction counts as parallel",
         {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"only the direction to the point kept last is compared",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}}},
        {"within 0.001 of the first point",
         {{0, 0, 0}, {0.0009, 0, 0}, {0, 0.0005, 0}, {0, 0.0011, 0}},
         {{0, 0, 0}, {0, 0.0011, 0}}},
        {"closing repeat within the distance after three points",
         {{0, 0, 0}, {1, 0, 0}, {0.0004, 0.0004, 0}},
         {{0, 0, 0}, {1, 0, 0}}},
        {"single point", {{3, 4, 5}}, {{3, 4, 5}}},
        {"empty", {}, {}},
    };
    // In the 0.001 case, points 0.0009 and 0.0005 from the first are dropped and 0.0011 is kept;
    // in the closing case, (0.0004, 0.0004, 0) is about 0.00057 away, so it is dropped too.
    for (const CleaningCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_outline(clean_section_outline(c.outline), c.cleaned);
    }
}

Outline ring_of(const Outline& outline, const Point3d& origin, const Vector3d& tangent) {
    // One slot more than the outline, filled with (7, 7, 7); only the first outline.size() slots
    // are handed to place_ring, so any write past the ring shows up in the last slot.
    std::vector<Vertex> placed(outline.size() + 1, Vertex{7, 7, 7});
    place_ring(outline, section_frame(origin, tangent), std::span(placed).first(outline.size()));
    EXPECT_EQ(placed.back(), (Vertex{7, 7, 7})) << "written beyond the ring";
    Outline ring;
    for (std::size_t k = 0; k < outline.size(); ++k) ring.emplace_back(placed[k].x, placed[k].y, placed[k].z);
    return ring;
}

struct RingCase {
    std::string name;
    Vector3d tangent;
    Point3d expected;  // image of the local point (0.5, 1, 2) at origin (10, 20, 30)
};

// The side axis is tangent x reference and the third axis tangent x side,
// with the reference global Z, or global X for a member along Z.
TEST(SectionRing, ReferenceAxisFollowsTheTangent) {
    // Along X, side = X x Z = (0, -1, 0) and third = X x side = (0, 0, -1), so the image is origin
    // + 0.5 tangent + 1 side + 2 third = (10.5, 19, 28).
    const std::vector<RingCase> cases = {
        {"horizontal along X", {1, 0, 0}, {10.5, 19, 28}},
        {"horizontal along Y", {0, 1, 0}, {11, 20.5, 28}},
        {"vertical up uses global X", {0, 0, 1}, {8, 21, 30.5}},
        {"vertical down uses global X", {0, 0, -1}, {8, 19, 29.5}},
        {"within 1e-6 of vertical counts as vertical", {5e-7, -5e-7, 1}, {8, 21, 30.5}},
        {"beyond 1e-6 of vertical uses global Z", {1e-5, 0, 1}, {12, 19, 30.5}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // For tangent Z, side = Z x X = (0, 1, 0) and third = (-1, 0, 0), giving (10, 20, 30) +
        // (0, 0, 0.5) + (0, 1, 0) + (-2, 0, 0) = (8, 21, 30.5).
        const Outline ring = ring_of({{0.5, 1, 2}}, Point3d(10, 20, 30), c.tangent);
        ASSERT_EQ(ring.size(), 1u);
        // The 1e-4 tolerance absorbs the tilt of the last two tangents, which the expected images
        // leave out.
        EXPECT_NEAR(ring[0].x, c.expected.x, 1e-4);
        EXPECT_NEAR(ring[0].y, c.expected.y, 1e-4);
        EXPECT_NEAR(ring[0].z, c.expected.z, 1e-4);
    }
}

TEST(SectionRing, ReplacesTheRingByEveryOutlinePointInOrder) {
    const Outline outline = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const Outline ring = ring_of(outline, Point3d(1, 2, 3), Vector3d(1, 0, 0));
    // With tangent X the side axis is (0, -1, 0) and the third axis is (0, 0, -1), so local y and
    // z are subtracted from the origin's y and z.
    expect_outline(ring, {{1, 2, 3}, {1, 1, 3}, {1, 1, 2}, {1, 2, 2}});
}

Vertex vertex(double x, double y, double z) { return Vertex{x, y, z}; }

struct BandCase {
    std::string name;
    std::vector<Vertex> p, q;  // start and end ring
    std::vector<std::uint32_t> cap;
    std::vector<Vertex> expected;
};

// Side triangles P[k], Q[k], Q[k + 1], Q[k + 1], P[k + 1], P[k] all round,
// then the cap on P in its own turn and on Q reversed: the band's indices
// must pick exactly these ring points, in this order.
TEST(Band, SideClosedFromTheLastPointToTheFirstThenBothCaps) {
    const std::vector<Vertex> p = {vertex(0, 0, 0), vertex(0, 1, 0), vertex(0, 1, 1), vertex(0, 0, 1)};
    const std::vector<Vertex> q = {vertex(2, 0, 0), vertex(2, 1, 0), vertex(2, 1, 1), vertex(2, 0, 1)};
    // Three points give 3 x 6 = 18 side vertices; the rectangle gives 24 side vertices plus 6 per
    // cap, and on Q each cap triangle (a, b, c) appears as (a, c, b).
    const std::vector<BandCase> cases = {
        {"three points without a cap", {p[0], p[1], p[2]}, {q[0], q[1], q[2]}, {},
         {p[0], q[0], q[1], q[1], p[1], p[0], p[1], q[1], q[2], q[2], p[2], p[1], p[2], q[2], q[0], q[0], p[0], p[2]}},
        {"rectangle with two cap triangles", p, q, {3, 0, 1, 1, 2, 3},
         {p[0], q[0], q[1], q[1], p[1], p[0], p[1], q[1], q[2], q[2], p[2], p[1],
          p[2], q[2], q[3], q[3], p[3], p[2], p[3], q[3], q[0], q[0], p[0], p[3],
          p[3], p[0], p[1], p[1], p[2], p[3], q[3], q[1], q[0], q[1], q[3], q[2]}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // P's points come first and Q's after, so Q[k] sits at index p.size() + k of rings.
        std::vector<Vertex> rings = c.p;
        rings.insert(rings.end(), c.q.begin(), c.q.end());
        // The vertex already present checks that append_band appends behind it rather than
        // replacing it.
        std::vector<Vertex> vertices = {vertex(9, 9, 9)};
        append_band(rings, band_indices(c.p.size(), c.cap), vertices);
        ASSERT_EQ(vertices.size(), c.expected.size() + 1);
        EXPECT_EQ(vertices.front(), vertex(9, 9, 9));
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), vertices.begin() + 1));
    }
}

// Twice the signed area of a plane outline in the section plane (y, z).
double twice_area(const Outline& outline) {
    // A shoelace sum over (y, z) that wraps around to the first point; x is ignored, and a
    // counterclockwise walk in (y, z) is positive.
    double sum = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3d& a = outline[i];
        const Point3d& b = outline[(i + 1) % outline.size()];
        sum += a.y * b.z - b.y * a.z;
    }
    return sum;
}

struct CapCase {
    std::string name;
    Outline outline;
};

// The triangles cover the outline exactly: each turns as the outline does,
// and their areas add up to its area, which a triangle across a notch or
// two overlapping ones would exceed.
TEST(SectionCap, CoversTheOutlineWithTrianglesThatTurnAsItDoes) {
    // As the points show, b is half the flange width, w half the web thickness, t the flange
    // thickness and h the height.
    const double b = 0.15, h = 0.5, t = 0.03, w = 0.01;
    const Outline i_section = {{0, -b, 0}, {0, b, 0}, {0, b, t}, {0, w, t}, {0, w, h - t}, {0, b, h - t},
                               {0, b, h},  {0, -b, h}, {0, -b, h - t}, {0, -w, h - t}, {0, -w, t}, {0, -b, t}};
    Outline clockwise_i = i_section;
    // Reversing the walk flips the sign of the area, which the product check below accepts as long
    // as every triangle flips with it.
    std::reverse(clockwise_i.begin(), clockwise_i.end());
    const std::vector<CapCase> cases = {
        {"triangle", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"rectangle", {{0, -0.1, -0.2}, {0, 0.1, -0.2}, {0, 0.1, 0.2}, {0, -0.1, 0.2}}},
        {"I-section", i_section},
        {"I-section walked clockwise", clockwise_i},
        {"channel open to the side", {{0, 0, 0}, {0, 1, 0}, {0, 1, 0.1}, {0, 0.1, 0.1}, {0, 0.1, 0.9}, {0, 1, 0.9},
                                      {0, 1, 1}, {0, 0, 1}}},
        {"corner on a straight edge", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2, 1}, {0, 0, 1}}},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> cap = cap_triangles(c.outline);
        // An outline of n corners takes n - 2 triangles, with three indices each.
        ASSERT_EQ(cap.size(), 3 * (c.outline.size() - 2));
        const double outline_area = twice_area(c.outline);
        double covered = 0;
        for (std::size_t k = 0; k < cap.size(); k += 3) {
            const double area = twice_area({c.outline[cap[k]], c.outline[cap[k + 1]], c.outline[cap[k + 2]]});
            // A non-negative product means the triangle and the outline have areas of the same
            // sign, whichever way the outline turns.
            EXPECT_GE(area * outline_area, 0.0) << "triangle " << k / 3 << " turns against the outline";
            covered += area;
        }
        EXPECT_NEAR(covered, outline_area, 1e-12);
    }
}

TEST(SectionCap, NothingToCoverWithoutArea) {
    EXPECT_TRUE(cap_triangles({}).empty());
    EXPECT_TRUE(cap_triangles({{0, 0, 0}, {0, 1, 0}}).empty());
    // Three points on one line have no area and give no triangles, although the n - 2 count would
    // allow one.
    EXPECT_TRUE(cap_triangles({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}).empty());
}

// A self-crossing outline has no proper cover, but must still end with one
// triangle per corner beyond two.
TEST(SectionCap, SelfCrossingOutlineStillEnds) {
    const Outline bow_tie = {{0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0.5, 2}};
    EXPECT_EQ(cap_triangles(bow_tie).size(), 3 * (bow_tie.size() - 2));
}

}  // namespace
