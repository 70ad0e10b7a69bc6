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

  // Makes the transform carry the local origin to `origin`, keeping its
  // linear part: a frame moved this way is the frame built at `origin` from
  // the same axes, bit for bit, without normalising them again.
  void setOrigin(const Point3d& origin) {
    m_[0][3] = origin.x;
    m_[1][3] = origin.y;
    m_[2][3] = origin.z;
  }

 private:
  friend class Point3d;

  // Row r maps to coordinate r: columns 0..2 are the linear part, column 3
  // the translation.
  double m_[3][4];
};

inline void Point3d::transform(const Xform& xform) {
  // Spelled out in scalars: gathered in a small array, the image went through
  // the stack and was read back wider than it was written, a stall that cost
  // more than the arithmetic.
  const auto& m = xform.m_;
  const double local_x = x, local_y = y, local_z = z;
  x = m[0][0] * local_x + m[0][1] * local_y + m[0][2] * local_z + m[0][3];
  y = m[1][0] * local_x + m[1][1] * local_y + m[1][2] * local_z + m[1][3];
  z = m[2][0] * local_x + m[2][1] * local_y + m[2][2] * local_z + m[2][3];
}

}  // namespace qor::geo
