// An affine transform of model space: a linear part and a translation.
#pragma once

#include "qor/geo/point3d.h"
#include "qor/geo/vector3d.h"

namespace qor::geo {

class Xform {
 public:
  // The identity.
  Xform();

  // The transform that carries a local point (x, y, z) to
  // origin + x * first + y * second + z * third, with each axis first scaled
  // to unit length, so that local coordinates keep their size whatever the
  // length of the vectors that name the directions. The axes are taken as
  // given: they are not made perpendicular, and their order sets the
  // handedness (a left-handed set mirrors). Throws std::invalid_argument for
  // an axis of zero or non-finite length, which names no direction.
  static Xform frame(const Point3d& origin, const Vector3d& first,
                     const Vector3d& second, const Vector3d& third);

 private:
  friend class Point3d;

  // Row r maps to coordinate r: columns 0..2 are the linear part, column 3
  // the translation.
  double m_[3][4];
};

inline void Point3d::transform(const Xform& xform) {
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

}  // namespace qor::geo
