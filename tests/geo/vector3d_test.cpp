/*
 * Checks Vector3d's parallel test, its length at the limits of the double range and its cross
 * product, and Point3d's difference, distance and point-plus-vector.
 */
#include "qor/geo/vector3d.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "qor/geo/point3d.h"

namespace qor::geo {
namespace {

struct ParallelCase {
  const char* name;
  Vector3d a;
  Vector3d b;
  double tolerance;
  bool parallel;
};

// The tolerance acts as an angle: (1, 0.5e-6, 0) leans about 0.5e-6 from x and passes, (1, 2e-6,
// 0) leans 2e-6 and fails. Opposite directions count as parallel, and a zero or NaN vector is
// never parallel to anything, itself included.
TEST(Vector3dTest, IsParallelTo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Components of 1e-200 or 1e300 square past the double range, so these rows require the check to
  // keep its answer there.
  const ParallelCase cases[] = {
      {"same direction, other length", {1, 2, 3}, {2, 4, 6}, 1e-6, true},
      {"antiparallel", {1, 0, 0}, {-5, 0, 0}, 1e-6, true},
      {"within the angle", {1, 0, 0}, {1, 0.5e-6, 0}, 1e-6, true},
      {"just beyond the angle", {1, 0, 0}, {1, 2e-6, 0}, 1e-6, false},
      {"antiparallel beyond the angle", {1, 0, 0}, {-1, 2e-6, 0}, 1e-6, false},
      {"perpendicular", {0, 0, 1}, {1, 0, 0}, 1e-6, false},
      {"tiny vectors keep their direction", {1e-200, 0, 0}, {0, 1e-200, 0}, 1e-6, false},
      {"tiny parallel vectors", {1e-200, 1e-200, 0}, {3e-200, 3e-200, 0}, 1e-6, true},
      {"huge vectors", {1e300, 1e300, 0}, {-1e300, -1e300, 0}, 1e-6, true},
      {"zero against a direction", {0, 0, 0}, {1, 0, 0}, 1e-6, false},
      {"direction against zero", {1, 0, 0}, {0, 0, 0}, 1e-6, false},
      {"zero against zero", {0, 0, 0}, {0, 0, 0}, 1e-6, false},
      {"not a number", {nan, 0, 0}, {1, 0, 0}, 1e-6, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.isParallelTo(c.b, c.tolerance), c.parallel) << c.name;
  }
}

// The fast root must hand over to hypot where squaring leaves the range.
TEST(Vector3dTest, LengthAtTheEdgesOfTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    Vector3d v;
    double length;
  } cases[] = {
      {"ordinary", {3, 4, 12}, 13},
      {"zero", {0, 0, 0}, 0},
      {"squares overflow", {3e300, 4e300, 0}, 5e300},
      {"squares underflow", {3e-300, 0, 4e-300}, 5e-300},
      {"below the normal range", {0, 3e-320, 4e-320}, 5e-320},
      {"infinite", {inf, 1, 0}, inf},
  };
  for (const auto& c : cases) {
    // For (3e300, 4e300, 0) the squares 9e600 and 16e600 overflow, yet the length must be 5e300;
    // likewise squares of 3e-300 underflow to zero and 3e-320 lies below the normal range.
    EXPECT_DOUBLE_EQ(c.v.length(), c.length) << c.name;
  }
  EXPECT_TRUE(std::isnan(Vector3d(std::nan(""), 0, 0).length()));
}

TEST(Vector3dTest, CrossProductIsRightHanded) {
  const Vector3d z = crossProduct({1, 0, 0}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(z.x, 0);
  EXPECT_DOUBLE_EQ(z.y, 0);
  EXPECT_DOUBLE_EQ(z.z, 1);
  // (1,2,3) x (4,5,6) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  const Vector3d c = crossProduct({1, 2, 3}, {4, 5, 6});
  EXPECT_DOUBLE_EQ(c.x, -3);
  EXPECT_DOUBLE_EQ(c.y, 6);
  EXPECT_DOUBLE_EQ(c.z, -3);
}

TEST(Point3dTest, DifferenceLeadsFromTheOtherPoint) {
  const Point3d to(4, 6, 3);
  const Point3d from(1, 2, 3);
  const Vector3d v = to - from;
  EXPECT_DOUBLE_EQ(v.x, 3);
  EXPECT_DOUBLE_EQ(v.y, 4);
  EXPECT_DOUBLE_EQ(v.z, 0);
  EXPECT_DOUBLE_EQ(to.distanceTo(from), 5);
  EXPECT_DOUBLE_EQ(from.distanceTo(to), 5);
  const Point3d back = from + v;
  EXPECT_DOUBLE_EQ(back.x, to.x);
  EXPECT_DOUBLE_EQ(back.y, to.y);
  EXPECT_DOUBLE_EQ(back.z, to.z);
}

}  // namespace
}  // namespace qor::geo
