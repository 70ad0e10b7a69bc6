#include "tessarin/model/fea/mesh/beam_extrusion.h"

#include <cmath>
#include <iterator>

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

qor::geo::Xform section_frame(const qor::geo::Point3d& origin, const qor::geo::Vector3d& tangent) {
    // Global Z cannot give a side direction for a member that runs along it.
    const qor::geo::Vector3d reference =
        is_vertical(tangent) ? qor::geo::Vector3d(1.0, 0.0, 0.0) : qor::geo::Vector3d(0.0, 0.0, 1.0);
    const qor::geo::Vector3d side = qor::geo::crossProduct(tangent, reference);
    const qor::geo::Vector3d up = qor::geo::crossProduct(tangent, side);
    return qor::geo::Xform::frame(origin, tangent, side, up);
}

void place_ring(const Outline& outline, const qor::geo::Xform& frame, Outline& ring) {
    ring.assign(outline.begin(), outline.end());
    for (qor::geo::Point3d& point : ring) point.transform(frame);
}

void join_rings(const Outline& from, const Outline& to, std::vector<geometry::Point3d>& vertices) {
    // Each pair of triangles goes in as one block: sizing the list first
    // wrote every vertex twice, once as zero, and appending one by one paid
    // a call and a capacity test per vertex.
    for (std::size_t k = 0; k < from.size(); ++k) {
        const std::size_t next = k + 1 < from.size() ? k + 1 : 0;
        const geometry::Point3d a = vertex(from[k]), b = vertex(to[k]);
        const geometry::Point3d c = vertex(to[next]), d = vertex(from[next]);
        const geometry::Point3d band[] = {a, b, c, c, d, a};
        vertices.insert(vertices.end(), std::begin(band), std::end(band));
    }
}

// Where the outline turns counter-clockwise about the member axis, the side
// triangles P[k], Q[k], Q[k + 1] face into the solid, and so do a cap
// triangle in the outline's turn at the start and a reversed one at the end;
// where it turns clockwise, all of them face out. Either way the surface is
// oriented one way throughout, as a closed solid must be.
void cap_ring(const Outline& ring, const std::vector<std::uint32_t>& cap, MemberEnd end,
              std::vector<geometry::Point3d>& vertices) {
    const bool reversed = end == MemberEnd::end;
    for (std::size_t t = 0; t + 2 < cap.size(); t += 3) {
        const geometry::Point3d triangle[] = {vertex(ring[cap[t]]), vertex(ring[cap[reversed ? t + 2 : t + 1]]),
                                              vertex(ring[cap[reversed ? t + 1 : t + 2]])};
        vertices.insert(vertices.end(), std::begin(triangle), std::end(triangle));
    }
}

}  // namespace tessarin::model::fea
