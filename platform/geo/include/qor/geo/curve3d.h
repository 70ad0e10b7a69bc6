// The interface every kind of curve offers to the code that draws or meshes
// along it. Curves are made by the factory of their kind and are owned by the
// caller.
#pragma once

#include <vector>

#include "qor/geo/point3d.h"
#include "qor/geo/vector3d.h"

namespace qor::geo {

class Curve3d {
 public:
  virtual ~Curve3d() = default;
  Curve3d(const Curve3d&) = delete;
  Curve3d& operator=(const Curve3d&) = delete;

  // Replaces `points` by points on the curve, in curve order from its start to
  // its end, such that the chords between neighbours stay within `tolerance`
  // of the curve. Always at least the two end points.
  virtual void approximate(double tolerance,
                           std::vector<Point3d>& points) const = 0;

  // The parameter of the curve point closest to `point`, and how far `point`
  // lies from it. `piece` is where the search starts on a curve made of
  // several pieces; 0 is the first.
  virtual void closestParameter(const Point3d& point, double& parameter,
                                double& distance, int piece) const = 0;

  // The curve point at `parameter` and the first derivative there. Where a
  // curve made of pieces has a corner, `side` picks the derivative of the
  // piece before (negative) or after (0 or positive).
  virtual void evaluate(double parameter, Point3d& point,
                        Vector3d& firstDerivative, int side) const = 0;

 protected:
  Curve3d() = default;
};

}  // namespace qor::geo
