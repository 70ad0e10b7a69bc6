/*
 * Builds straight segments parameterised by distance from the start point: both factories screen
 * endpoints through checkedLength, and the tagged constructor stores the unit direction that
 * evaluate and closestParameter scale.
 */
#include "qor/geo/line3d.h"

#include <algorithm>
#include <cmath>

namespace qor::geo {
namespace {

bool isFinite(const Point3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

std::optional<double> Line3d::checkedLength(const Point3d& from,
                                           const Point3d& to,
                                           double tolerance) {
  if (!isFinite(from) || !isFinite(to)) return std::nullopt;
  // Written so that a NaN tolerance, like a negative one, counts as 0.
  const double shortest = tolerance > 0.0 ? tolerance : 0.0;
  // An overflowing length would leave the line without a direction.
  const double length = from.distanceTo(to);
  // The negated test also rejects a NaN length; coincident endpoints fail even at tolerance 0.
  if (!(length > shortest) || !std::isfinite(length)) return std::nullopt;
  return length;
}

std::unique_ptr<Line3d> Line3d::create(const Point3d& from, const Point3d& to,
                                       double tolerance) {
  const std::optional<double> length = checkedLength(from, to, tolerance);
  if (!length) return nullptr;
  return std::make_unique<Line3d>(Checked(), from, to, *length);
}

std::optional<Line3d> Line3d::make(const Point3d& from, const Point3d& to,
                                   double tolerance) {
  const std::optional<double> length = checkedLength(from, to, tolerance);
  if (!length) return std::nullopt;
  return std::optional<Line3d>(std::in_place, Checked(), from, to, *length);
}

// The length comes only from checkedLength, so it is finite and positive: from (0,0,0) to (4,0,0)
// gives direction (1,0,0).
Line3d::Line3d(Checked, const Point3d& from, const Point3d& to, double length)
    : from_(from),
      to_(to),
      length_(length),
      direction_((to - from) * (1.0 / length)) {}

void Line3d::approximate(double, std::vector<Point3d>& points) const {
  points.assign({from_, to_});
}

void Line3d::closestParameter(const Point3d& point, double& parameter,
                              double& distance, int) const {
  // Projects onto the unit direction and clamps to the segment: with those ends, point (5,3,0)
  // projects to 5, clamps to 4, and lies √10 from (4,0,0).
  parameter = std::clamp(dotProduct(point - from_, direction_), 0.0, length_);
  distance = point.distanceTo(from_ + direction_ * parameter);
}

void Line3d::evaluate(double parameter, Point3d& point,
                      Vector3d& firstDerivative, int) const {
  // The parameter is distance from from_, so the derivative is the unit direction.
  point = from_ + direction_ * parameter;
  firstDerivative = direction_;
}

}  // namespace qor::geo
