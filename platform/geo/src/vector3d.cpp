#include "qor/geo/vector3d.h"

#include <cmath>

namespace qor::geo {

bool Vector3d::isParallelTo(const Vector3d& other, double tolerance) const {
  const double a_length = length();
  const double b_length = other.length();
  if (!(a_length > 0.0 && std::isfinite(a_length) && b_length > 0.0 &&
        std::isfinite(b_length))) {
    return false;
  }
  // Scaling to unit length first keeps tiny and huge vectors from underflowing
  // or overflowing in the products below.
  const Vector3d a = *this * (1.0 / a_length);
  const Vector3d b = other * (1.0 / b_length);
  // atan2 of sine and cosine stays accurate at small angles, where acos of the
  // dot product would lose the digits that a tolerance like 1e-6 looks at.
  const double angle = std::atan2(crossProduct(a, b).length(),
                                  std::abs(dotProduct(a, b)));
  return angle <= tolerance;
}

}  // namespace qor::geo
