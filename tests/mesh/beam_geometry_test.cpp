#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tessarin/model/fea/mesh/beam_extrusion.h"
#include "tessarin/model/fea/mesh/section_outline.h"

using namespace tessarin::model::fea;
using qor::geo::Point3d;
using qor::geo::Vector3d;

namespace {

void expect_near(const Point3d& actual, const Point3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

void expect_outline(const Outline& actual, const Outline& expected) {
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
    for (const CleaningCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_outline(clean_section_outline(c.outline), c.cleaned);
    }
}

Outline ring_of(const Outline& outline, const Point3d& origin, const Vector3d& tangent) {
    Outline ring = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    place_ring(outline, section_frame(origin, tangent), ring);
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
        const Outline ring = ring_of({{0.5, 1, 2}}, Point3d(10, 20, 30), c.tangent);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_NEAR(ring[0].x, c.expected.x, 1e-4);
        EXPECT_NEAR(ring[0].y, c.expected.y, 1e-4);
        EXPECT_NEAR(ring[0].z, c.expected.z, 1e-4);
    }
}

TEST(SectionRing, ReplacesTheRingByEveryOutlinePointInOrder) {
    const Outline outline = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const Outline ring = ring_of(outline, Point3d(1, 2, 3), Vector3d(1, 0, 0));
    expect_outline(ring, {{1, 2, 3}, {1, 1, 3}, {1, 1, 2}, {1, 2, 2}});
}

TEST(JoinRings, TwoTrianglesPerOutlineEdgeWithoutClosingEdge) {
    const Outline p = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const Outline q = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
    std::vector<tessarin::model::geometry::Point3d> vertices;
    join_rings(p, q, vertices);

    const std::vector<Point3d> expected = {
        p[0], q[0], q[1], q[1], p[1], p[0],
        p[1], q[1], q[2], q[2], p[2], p[1],
    };
    ASSERT_EQ(vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expect_near(Point3d(vertices[i].x, vertices[i].y, vertices[i].z), expected[i]);
    }
}

}  // namespace
