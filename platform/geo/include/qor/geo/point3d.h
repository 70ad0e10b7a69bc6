// A position in model space. Its arithmetic is inline, as Vector3d's is.
#pragma once

#include "qor/geo/vector3d.h"

namespace qor::geo {

class Xform;

class Point3d {
 public:
  Point3d() = default;
  Point3d(double x, double y, double z) : x(x), y(y), z(z) {}

  double distanceTo(const Point3d& other) const { return (*this - other).length(); }

  // Replaces this point by its image under `xform` (defined in xform.h).
  inline void transform(const Xform& xform);

  // The vector that leads from `other` to this point.
  Vector3d operator-(const Point3d& other) const {
    return {x - other.x, y - other.y, z - other.z};
  }
  Point3d operator+(const Vector3d& offset) const {
    return {x + offset.x, y + offset.y, z + offset.z};
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace qor::geo
