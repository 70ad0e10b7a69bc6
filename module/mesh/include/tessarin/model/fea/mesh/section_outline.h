#pragma once

#include <vector>

#include <qor/geo/point3d.h>

namespace tessarin::model::fea {

// A cross-section outline in the section's own coordinates, or the same
// outline once carried to a point of a member axis (a ring).
using Outline = std::vector<qor::geo::Point3d>;

// Thins an outline as the sweep expects it. The first point R is kept and is
// the reference for all others: a point within 0.001 of R is dropped (so a
// closing repeat of the first point goes), and so is a point whose direction
// from R is parallel, within 1e-6 radians, to the direction from R to the
// point kept last. The kept points stay in order.
Outline clean_section_outline(const Outline& points);

}  // namespace tessarin::model::fea
