// A straight curve between two points.
//
// The parameter is the arc length from the start point, so it runs from 0 at
// `from` to the line's length at `to`, and the first derivative is the unit
// direction. Callers compare tangents with unit axes, which only works when
// the derivative does not carry the line's length.
#pragma once

#include <memory>
#include <optional>

#include "qor/geo/curve3d.h"

namespace qor::geo {

class Line3d final : public Curve3d {
 public:
  // Empty when no line can be made: the end points lie no farther apart than
  // `tolerance` (a negative tolerance counts as 0), or a coordinate is not
  // finite.
  static std::unique_ptr<Line3d> create(const Point3d& from, const Point3d& to,
                                        double tolerance);

  // The same line held by value, for a caller that makes one line after
  // another and uses each briefly: meshing many members paid more for the
  // lines' heap blocks than for using them.
  static std::optional<Line3d> make(const Point3d& from, const Point3d& to,
                                    double tolerance);

  // A line is its own chord: its two end points, whatever the tolerance.
  void approximate(double tolerance,
                   std::vector<Point3d>& points) const override;

  // The point's foot on the line, held between the end points. A line has one
  // piece.
  void closestParameter(const Point3d& point, double& parameter,
                        double& distance, int piece) const override;

  // Beyond its ends the line continues straight. A line has no corners.
  void evaluate(double parameter, Point3d& point, Vector3d& firstDerivative,
                int side) const override;

  const Point3d& start() const { return from_; }
  const Point3d& end() const { return to_; }
  // The unit direction from start to end, the derivative everywhere.
  const Vector3d& direction() const { return direction_; }

 private:
  // Only the factories can name it, so only a checked length reaches the
  // constructor, which has to be public for std::optional to call it.
  struct Checked {
    explicit Checked() = default;
  };

 public:
  Line3d(Checked, const Point3d& from, const Point3d& to, double length);

 private:
  // The line's length, or empty where no line can be made.
  static std::optional<double> checkedLength(const Point3d& from,
                                             const Point3d& to,
                                             double tolerance);

  Point3d from_;
  Point3d to_;
  double length_;
  Vector3d direction_;  // unit length
};

}  // namespace qor::geo
