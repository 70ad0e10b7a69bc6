// The small amount of vector algebra the solver's model needs: points,
// directions and local frames in three dimensions.
#pragma once

#include <cmath>

namespace feasolve {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 unit(Vec3 a) { return (1.0 / length(a)) * a; }

// A member's local axes: x along the member, y and z across it.
struct Frame {
  Vec3 x, y, z;
  Vec3 to_local(Vec3 global) const { return {dot(global, x), dot(global, y), dot(global, z)}; }
};

// The axes every part of the system gives a straight member running along
// `tangent`: y = x × Z, z = x × y, so that on a horizontal member y is
// horizontal and z points down; a vertical member takes X instead of Z. The
// beam solids of the mesh and the viewer's force diagrams use the same axes.
inline Frame member_frame(Vec3 tangent) {
  const Vec3 x = unit(tangent);
  const bool vertical = std::abs(std::abs(x.z) - 1.0) < 1e-6;
  const Vec3 reference = vertical ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  const Vec3 y = unit(cross(x, reference));
  return {x, y, cross(x, y)};
}

}  // namespace feasolve
