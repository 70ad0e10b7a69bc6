// A free vector in model space: a direction with a length, never a position.
// The arithmetic is defined here, inline: meshing runs it millions of times
// per call, where a call into the library cost more than the arithmetic.
#pragma once

#include <cmath>
#include <limits>

namespace qor::geo {

class Vector3d {
 public:
  Vector3d() = default;
  Vector3d(double x, double y, double z) : x(x), y(y), z(z) {}

  double length() const;

  // True when both vectors lie along one line, pointing the same way or
  // opposite ways; `tolerance` is the largest angle between those lines, in
  // radians. A vector of zero or non-finite length has no direction and so is
  // parallel to nothing, not even to itself.
  bool isParallelTo(const Vector3d& other, double tolerance) const;

  Vector3d operator+(const Vector3d& other) const {
    return {x + other.x, y + other.y, z + other.z};
  }
  Vector3d operator-(const Vector3d& other) const {
    return {x - other.x, y - other.y, z - other.z};
  }
  Vector3d operator*(double factor) const {
    return {x * factor, y * factor, z * factor};
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline double Vector3d::length() const {
  // The plain root is within an ulp or two of hypot and several times
  // faster; hypot's rescaling is needed only where the sum of squares
  // overflows or loses digits below the normal range.
  const double squares = x * x + y * y + z * z;
  if (squares >= std::numeric_limits<double>::min() &&
      squares <= std::numeric_limits<double>::max()) [[likely]] {
    return std::sqrt(squares);
  }
  // The zero vector is common (the distance of a point on a curve from its
  // own image) and needs no rescaling.
  if (x == 0.0 && y == 0.0 && z == 0.0) return 0.0;
  // The three-argument hypot rescales by the largest component, which turns
  // an infinite one into NaN.
  if (std::isinf(x) || std::isinf(y) || std::isinf(z)) {
    return std::numeric_limits<double>::infinity();
  }
  return std::hypot(x, y, z);
}

inline double dotProduct(const Vector3d& a, const Vector3d& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3d crossProduct(const Vector3d& a, const Vector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace qor::geo
