// A position in model space.
#pragma once

#include "qor/geo/vector3d.h"

namespace qor::geo {

class Xform;

class Point3d {
 public:
  Point3d() = default;
  Point3d(double x, double y, double z) : x(x), y(y), z(z) {}

  double distanceTo(const Point3d& other) const;

  // Replaces this point by its image under `xform`.
  void transform(const Xform& xform);

  // The vector that leads from `other` to this point.
  Vector3d operator-(const Point3d& other) const;
  Point3d operator+(const Vector3d& offset) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace qor::geo
