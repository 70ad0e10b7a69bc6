#pragma once

#include <cstdint>
#include <span>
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

// Writes the section outline carried by `frame` into `ring`, which holds one
// point per outline point. The caller keeps the storage, so that one buffer
// serves every curve.
void place_ring(const Outline& outline, const qor::geo::Xform& frame, std::span<geometry::Point3d> ring);

// The vertices of one band, a closed solid between two rings of an outline
// of `ring_size` points, as indices into both rings placed one after the
// other (the start ring's points, then the end ring's). First the side
// surface, two triangles per pair of neighbouring outline points, from the
// first point to the last and then from the last back to the first, so that
// the side is closed all round; then the end faces, the `cap` triangles of
// the outline (cap_triangles) in their own turn at the start ring and
// reversed at the end ring, so that both ends face the same way as the
// sides, into or out of the solid. Worked out once per section, it serves
// every band swept with that section.
std::vector<std::uint32_t> band_indices(std::size_t ring_size, const std::vector<std::uint32_t>& cap);

// Appends `rings[i]` for every index i of `band`, growing the list once.
void append_band(std::span<const geometry::Point3d> rings, std::span<const std::uint32_t> band,
                 std::vector<geometry::Point3d>& vertices);

}  // namespace tessarin::model::fea
