#include "tessarin/model/fea/mesh/beam_extrusion.h"

#include <cmath>

#include <qor/geo/xform.h>

namespace tessarin::model::fea {
namespace {

constexpr double vertical_tolerance = 1e-6;

bool is_vertical(const qor::geo::Vector3d& tangent) {
    const bool on_z_axis =
        std::abs(tangent.x) <= vertical_tolerance && std::abs(tangent.y) <= vertical_tolerance;
    return on_z_axis && (std::abs(tangent.z - 1.0) <= vertical_tolerance ||
                         std::abs(tangent.z + 1.0) <= vertical_tolerance);
}

geometry::Point3d vertex(const qor::geo::Point3d& point) {
    geometry::Point3d out;
    out.x = point.x;
    out.y = point.y;
    out.z = point.z;
    return out;
}

}  // namespace

void section_ring(const Outline& outline, const qor::geo::Point3d& origin, const qor::geo::Vector3d& tangent,
                  Outline& ring) {
    // Global Z cannot give a side direction for a member that runs along it.
    const qor::geo::Vector3d reference =
        is_vertical(tangent) ? qor::geo::Vector3d(1.0, 0.0, 0.0) : qor::geo::Vector3d(0.0, 0.0, 1.0);
    const qor::geo::Vector3d side = qor::geo::crossProduct(tangent, reference);
    const qor::geo::Vector3d up = qor::geo::crossProduct(tangent, side);
    const qor::geo::Xform frame = qor::geo::Xform::frame(origin, tangent, side, up);

    ring.assign(outline.begin(), outline.end());
    for (qor::geo::Point3d& point : ring) point.transform(frame);
}

void join_rings(const Outline& from, const Outline& to, std::vector<geometry::Point3d>& vertices) {
    if (from.size() < 2) return;
    // Sized once and filled in place: this runs for every member of a model.
    const std::size_t start = vertices.size();
    vertices.resize(start + 6 * (from.size() - 1));
    geometry::Point3d* out = vertices.data() + start;
    for (std::size_t k = 0; k + 1 < from.size(); ++k) {
        *out++ = vertex(from[k]);
        *out++ = vertex(to[k]);
        *out++ = vertex(to[k + 1]);
        *out++ = vertex(to[k + 1]);
        *out++ = vertex(from[k + 1]);
        *out++ = vertex(from[k]);
    }
}

}  // namespace tessarin::model::fea
