/*
 * Builds affine transforms: the identity, or a frame whose columns are the normalised axes and
 * whose last column is the origin.
 */
#include "qor/geo/xform.h"

#include <cmath>
#include <stdexcept>

namespace qor::geo {
namespace {

Vector3d unitAxis(const Vector3d& axis) {
  const double length = axis.length();
  // The negated test also catches a NaN length.
  if (!(length > 0.0 && std::isfinite(length))) {
    throw std::invalid_argument("Xform::frame: axis of zero or non-finite length");
  }
  return axis * (1.0 / length);
}

}  // namespace

Xform::Xform()
    : m_{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}} {}

Xform Xform::frame(const Point3d& origin, const Vector3d& first,
                   const Vector3d& second, const Vector3d& third) {
  const Vector3d axes[3] = {unitAxis(first), unitAxis(second), unitAxis(third)};
  const double translation[3] = {origin.x, origin.y, origin.z};
  Xform result;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Vector3d& axis = axes[column];
      // Column c holds axis c, so local (1,0,0) maps to the origin plus the first unit axis.
      result.m_[row][column] = row == 0 ? axis.x : row == 1 ? axis.y : axis.z;
    }
    result.m_[row][3] = translation[row];
  }
  return result;
}

}  // namespace qor::geo
