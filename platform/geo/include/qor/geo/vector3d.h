// A free vector in model space: a direction with a length, never a position.
#pragma once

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

  Vector3d operator+(const Vector3d& other) const;
  Vector3d operator-(const Vector3d& other) const;
  Vector3d operator*(double factor) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

double dotProduct(const Vector3d& a, const Vector3d& b);
Vector3d crossProduct(const Vector3d& a, const Vector3d& b);

}  // namespace qor::geo
