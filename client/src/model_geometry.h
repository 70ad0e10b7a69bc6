// Points and straight curves of the geometry messages, as the demo models
// build them.
#pragma once

#include "geometry_types.h"

namespace feactl {

inline tessarin::model::geometry::Point3d point(double x, double y, double z = 0.0) {
  tessarin::model::geometry::Point3d p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

inline tessarin::model::geometry::AnyCurve straight(const tessarin::model::geometry::Point3d& from,
                                                     const tessarin::model::geometry::Point3d& to) {
  tessarin::model::geometry::AnyCurve curve;
  auto& line = curve.line.set();
  line.kind = tessarin::model::geometry::kLine;
  line.from = from;
  line.to = to;
  return curve;
}

}  // namespace feactl
