#pragma once

#include <cstdint>
#include <vector>

#include "tessarin/model/fea/mesh/section_outline.h"

namespace tessarin::model::fea {

// Splits a cleaned section outline into triangles that cover it, so that a
// swept member can be closed at its ends. Returns indices into the outline,
// three per triangle, each triangle turning the way the outline turns; a
// plane outline of n points gives n - 2 triangles. Non-convex outlines (an
// I-section, a channel) are covered without spilling over their notches; a
// self-crossing outline still gets n - 2 triangles, though some may overlap.
// An outline of fewer than three points, or one without area, gets none.
std::vector<std::uint32_t> cap_triangles(const Outline& outline);

}  // namespace tessarin::model::fea
