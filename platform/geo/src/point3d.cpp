/*
 * Point arithmetic for model space: subtracting points gives a Vector3d, adding a vector gives a
 * point, and distance is the length of the difference.
 */
#include "qor/geo/point3d.h"

#include "qor/geo/xform.h"

namespace qor::geo {

// Vector3d::length keeps this accurate for tiny and huge coordinate gaps.
double Point3d::distanceTo(const Point3d& other) const {
  return (*this - other).length();
}

void Point3d::transform(const Xform& xform) {
  const auto& m = xform.m_;
  const double local[3] = {x, y, z};
  double image[3];
  for (int row = 0; row < 3; ++row) {
    image[row] = m[row][0] * local[0] + m[row][1] * local[1] +
                 m[row][2] * local[2] + m[row][3];
  }
  x = image[0];
  y = image[1];
  z = image[2];
}

Vector3d Point3d::operator-(const Point3d& other) const {
  return {x - other.x, y - other.y, z - other.z};
}

Point3d Point3d::operator+(const Vector3d& offset) const {
  return {x + offset.x, y + offset.y, z + offset.z};
}

}  // namespace qor::geo
