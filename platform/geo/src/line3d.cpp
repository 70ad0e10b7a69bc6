#include "qor/geo/line3d.h"

#include <algorithm>
#include <cmath>

namespace qor::geo {
namespace {

bool isFinite(const Point3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

std::unique_ptr<Line3d> Line3d::create(const Point3d& from, const Point3d& to,
                                       double tolerance) {
  if (!isFinite(from) || !isFinite(to)) return nullptr;
  // Written so that a NaN tolerance, like a negative one, counts as 0.
  const double shortest = tolerance > 0.0 ? tolerance : 0.0;
  // An overflowing length would leave the line without a direction.
  const double length = from.distanceTo(to);
  if (!(length > shortest) || !std::isfinite(length)) return nullptr;
  return std::unique_ptr<Line3d>(new Line3d(from, to, length));
}

Line3d::Line3d(const Point3d& from, const Point3d& to, double length)
    : from_(from),
      to_(to),
      length_(length),
      direction_((to - from) * (1.0 / length)) {}

void Line3d::approximate(double, std::vector<Point3d>& points) const {
  points.assign({from_, to_});
}

void Line3d::closestParameter(const Point3d& point, double& parameter,
                              double& distance, int) const {
  parameter = std::clamp(dotProduct(point - from_, direction_), 0.0, length_);
  distance = point.distanceTo(from_ + direction_ * parameter);
}

void Line3d::evaluate(double parameter, Point3d& point,
                      Vector3d& firstDerivative, int) const {
  point = from_ + direction_ * parameter;
  firstDerivative = direction_;
}

}  // namespace qor::geo
