#include "qor/geo/xform.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace qor::geo {
namespace {

void expectPoint(const Point3d& actual, double x, double y, double z) {
  EXPECT_NEAR(actual.x, x, 1e-12);
  EXPECT_NEAR(actual.y, y, 1e-12);
  EXPECT_NEAR(actual.z, z, 1e-12);
}

Point3d transformed(Point3d p, const Xform& xform) {
  p.transform(xform);
  return p;
}

TEST(XformTest, IdentityLeavesPointsInPlace) {
  expectPoint(transformed({1.5, -2, 3}, Xform()), 1.5, -2, 3);
}

TEST(XformTest, FrameMapsLocalAxesOntoItsAxes) {
  // A member along +x with the vertical as reference, built the way a beam
  // section is placed: first = tangent, second = tangent x up,
  // third = tangent x second.
  const Point3d origin(10, 20, 30);
  const Vector3d first(1, 0, 0);
  const Vector3d second = crossProduct(first, {0, 0, 1});
  const Vector3d third = crossProduct(first, second);
  const Xform frame = Xform::frame(origin, first, second, third);

  expectPoint(transformed({0, 0, 0}, frame), 10, 20, 30);
  expectPoint(transformed({1, 0, 0}, frame), 11, 20, 30);
  expectPoint(transformed({0, 1, 0}, frame), 10, 19, 30);
  expectPoint(transformed({0, 0, 1}, frame), 10, 20, 29);
  expectPoint(transformed({2, 3, 4}, frame), 12, 17, 26);
}

TEST(XformTest, FrameScalesAxesToUnitLength) {
  // A sloped member: tangent x up is shorter than 1, and so is the third axis.
  // Without scaling the section would shrink with the slope.
  const double s = std::sqrt(0.5);
  const Vector3d first(s, 0, s);
  const Vector3d second = crossProduct(first, {0, 0, 1});
  const Vector3d third = crossProduct(first, second);
  const Xform frame = Xform::frame({0, 0, 0}, first, second, third);

  const Point3d corner = transformed({0, 2, 3}, frame);
  EXPECT_NEAR(corner.distanceTo({0, 0, 0}), std::sqrt(13.0), 1e-12);
  expectPoint(transformed({4, 0, 0}, Xform::frame({0, 0, 0}, {0, 0, 7}, {7, 0, 0}, {0, 7, 0})),
              0, 0, 4);
}

TEST(XformTest, MovedFrameIsTheFrameBuiltAtTheNewOrigin) {
  // Bit for bit: a sweep moves one frame along a straight member instead of
  // building a frame per ring, and the mesh must not change by it.
  const Vector3d first(0.3, -1.7, 0.9);
  const Vector3d second = crossProduct(first, {0, 0, 1});
  const Vector3d third = crossProduct(first, second);
  Xform moved = Xform::frame({1, 2, 3}, first, second, third);
  const Point3d origin(-4.25, 1e6 / 3, 0.1);
  moved.setOrigin(origin);
  const Xform built = Xform::frame(origin, first, second, third);

  for (const Point3d& local : {Point3d(0, 0, 0), Point3d(0.1, -0.35, 0.7), Point3d(3, 1e-9, -2e5)}) {
    const Point3d a = transformed(local, moved), b = transformed(local, built);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
  }
}

TEST(XformTest, FrameRejectsAxesWithoutDirection) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(Xform::frame({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}),
               std::invalid_argument);
  EXPECT_THROW(Xform::frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, inf}),
               std::invalid_argument);
}

}  // namespace
}  // namespace qor::geo
