#pragma once

#include <cstdint>
#include <vector>

#include <qor/geo/point3d.h>
#include <qor/geo/vector3d.h>
#include <qor/geo/xform.h>

#include "geometry_types.h"
#include "tessarin/model/fea/mesh/section_outline.h"

namespace tessarin::model::fea {

// The frame that carries a section outline to `origin` on a member axis
// whose direction there is `tangent`. The outline's local x runs along the
// axis; its y and z follow from a reference axis, global Z unless the member
// is vertical, then global X. No stored local axis of the model turns the
// section. Its linear part depends on `tangent` alone.
qor::geo::Xform section_frame(const qor::geo::Point3d& origin, const qor::geo::Vector3d& tangent);

// Replaces `ring` by the section outline carried by `frame`. The ring is
// passed in so that its storage can serve every curve.
void place_ring(const Outline& outline, const qor::geo::Xform& frame, Outline& ring);

// Appends the side surface between two rings of equal size as triangles:
// two per pair of neighbouring outline points, from the first point to the
// last and then from the last back to the first, so that the side is closed
// all round.
void join_rings(const Outline& from, const Outline& to, std::vector<geometry::Point3d>& vertices);

// Appends the end face of a ring: the `cap` triangles of its outline
// (cap_triangles), in their own turn at the start of a member and reversed at
// its end, so that both ends face the same way as the sides, into or out of
// the solid.
enum class MemberEnd { start, end };
void cap_ring(const Outline& ring, const std::vector<std::uint32_t>& cap, MemberEnd end,
              std::vector<geometry::Point3d>& vertices);

}  // namespace tessarin::model::fea
