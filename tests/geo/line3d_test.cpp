/*
 * Checks Line3d: construction through create, which returns a pointer, and make, which returns an
 * optional, both refusing lines no longer than a tolerance; approximation to exactly its two end
 * points; closest-point queries that give arc length held to the ends; and evaluation giving a
 * point and a unit derivative. The last test chains these: approximating, projecting each point
 * back and evaluating must reproduce the ends and direction bit for bit.
 */
#include "qor/geo/line3d.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace qor::geo {
namespace {

struct CreateCase {
  const char* name;
  Point3d from;
  Point3d to;
  double tolerance;
  bool made;
};

// A line is refused when its length is at most the tolerance: 0.001 against tolerance 0.001 fails,
// 0.002 passes. A negative or NaN tolerance behaves as 0, a NaN coordinate is refused, and ends at
// -1e308 and 1e308 give a length of 2e308 that overflows to infinity and is refused.
TEST(Line3dTest, CreateRefusesLinesWithoutLength) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CreateCase cases[] = {
      {"distinct points", {0, 0, 0}, {1, 0, 0}, 0.0, true},
      {"same point", {1, 2, 3}, {1, 2, 3}, 0.0, false},
      {"within the tolerance", {0, 0, 0}, {0.0005, 0, 0}, 0.001, false},
      {"at the tolerance", {0, 0, 0}, {0.001, 0, 0}, 0.001, false},
      {"beyond the tolerance", {0, 0, 0}, {0.002, 0, 0}, 0.001, true},
      {"negative tolerance counts as 0", {1, 1, 1}, {1, 1, 1}, -1.0, false},
      {"NaN tolerance counts as 0", {0, 0, 0}, {1, 0, 0}, nan, true},
      {"NaN coordinate", {0, nan, 0}, {1, 0, 0}, 0.0, false},
      {"length overflows", {-1e308, 0, 0}, {1e308, 0, 0}, 0.0, false},
  };
  for (const auto& c : cases) {
    // Both factories must agree on every case: create reports refusal by a null pointer, make by
    // an empty optional.
    EXPECT_EQ(Line3d::create(c.from, c.to, c.tolerance) != nullptr, c.made)
        << c.name;
    EXPECT_EQ(Line3d::make(c.from, c.to, c.tolerance).has_value(), c.made)
        << c.name;
  }
}

TEST(Line3dTest, ApproximationIsTheTwoEndPoints) {
  const auto line = Line3d::create({1, 2, 3}, {4, 6, 3}, 0.0);
  ASSERT_TRUE(line);
  // Prefilled with a stray point, yet two points remain afterwards, so approximate replaces the
  // vector's contents instead of appending.
  std::vector<Point3d> points{{9, 9, 9}};
  line->approximate(0.0005, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].distanceTo({1, 2, 3}), 0);
  EXPECT_DOUBLE_EQ(points[1].distanceTo({4, 6, 3}), 0);
}

struct ClosestCase {
  const char* name;
  Point3d point;
  double parameter;
  double distance;
};

// The line runs (3, 4, 0) from its start, length 5. (-2, -2, 3) lies 5 before the start along the
// line and is held to parameter 0 at distance 5; (7, 10, 3) lies 5 beyond the end and is held to
// 5.
TEST(Line3dTest, ClosestParameterIsArcLengthHeldToTheEnds) {
  // A line of length 5 from (1, 2, 3) towards (4, 6, 3).
  const auto line = Line3d::create({1, 2, 3}, {4, 6, 3}, 0.0);
  ASSERT_TRUE(line);
  const ClosestCase cases[] = {
      {"start", {1, 2, 3}, 0.0, 0.0},
      {"end", {4, 6, 3}, 5.0, 0.0},
      {"on the line", {2.5, 4, 3}, 2.5, 0.0},
      {"off the line, beside it", {2.5, 4, 10}, 2.5, 7.0},
      {"before the start", {-2, -2, 3}, 0.0, 5.0},
      {"beyond the end", {7, 10, 3}, 5.0, 5.0},
  };
  for (const auto& c : cases) {
    // Outputs start at -1 so a call that leaves them unwritten fails the checks.
    double parameter = -1;
    double distance = -1;
    line->closestParameter(c.point, parameter, distance, 0);
    EXPECT_NEAR(parameter, c.parameter, 1e-12) << c.name;
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.name;
  }
}

TEST(Line3dTest, EvaluationGivesPointAndUnitDerivative) {
  const auto line = Line3d::create({0, 0, 2}, {0, 0, 5}, 0.0);
  ASSERT_TRUE(line);
  Point3d point;
  Vector3d derivative;
  line->evaluate(1.0, point, derivative, 0);
  EXPECT_NEAR(point.distanceTo({0, 0, 3}), 0, 1e-12);
  // A vertical member must give exactly the vertical axis, whatever its length.
  EXPECT_DOUBLE_EQ(derivative.x, 0);
  EXPECT_DOUBLE_EQ(derivative.y, 0);
  EXPECT_DOUBLE_EQ(derivative.z, 1);

  line->evaluate(3.0, point, derivative, 0);
  EXPECT_NEAR(point.distanceTo({0, 0, 5}), 0, 1e-12);
}

bool same(const Vector3d& a, const Vector3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Sweeping a straight member takes the line's ends and direction instead of
// sampling it, so those must be what sampling gives, bit for bit.
TEST(Line3dTest, ParameterOfAnApproximationPointEvaluatesBackToIt) {
  const std::optional<Line3d> line = Line3d::make({1, -2, 0.5}, {-3, 7, 4.1}, 0.0);
  ASSERT_TRUE(line);
  std::vector<Point3d> points;
  line->approximate(0.0005, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(same(points[0] - line->start(), {0, 0, 0}));
  EXPECT_TRUE(same(points[1] - line->end(), {0, 0, 0}));
  for (const Point3d& p : points) {
    double parameter = 0.0;
    double distance = 0.0;
    line->closestParameter(p, parameter, distance, 0);
    Point3d back;
    Vector3d derivative;
    line->evaluate(parameter, back, derivative, 0);
    EXPECT_NEAR(back.distanceTo(p), 0, 1e-12);
    EXPECT_TRUE(same(derivative, line->direction()));
    EXPECT_NEAR(derivative.length(), 1, 1e-12);
  }
}

}  // namespace
}  // namespace qor::geo
