#include "tessarin/model/fea/mesh/beam_extrusion.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "output_room.h"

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

// The ring points that a run of band indices names, in the indices' order.
class RingPoints {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = geometry::Point3d;
    using difference_type = std::ptrdiff_t;
    using pointer = const geometry::Point3d*;
    using reference = const geometry::Point3d&;

    RingPoints() = default;
    RingPoints(std::span<const geometry::Point3d> rings, const std::uint32_t* index) : rings_(rings), index_(index) {}

    reference operator*() const { return rings_[*index_]; }
    RingPoints& operator++() {
        ++index_;
        return *this;
    }
    RingPoints operator++(int) {
        RingPoints before = *this;
        ++index_;
        return before;
    }
    bool operator==(const RingPoints& other) const { return index_ == other.index_; }

private:
    std::span<const geometry::Point3d> rings_;
    const std::uint32_t* index_ = nullptr;
};

}  // namespace

qor::geo::Xform section_frame(const qor::geo::Point3d& origin, const qor::geo::Vector3d& tangent) {
    // Global Z cannot give a side direction for a member that runs along it.
    const qor::geo::Vector3d reference =
        is_vertical(tangent) ? qor::geo::Vector3d(1.0, 0.0, 0.0) : qor::geo::Vector3d(0.0, 0.0, 1.0);
    const qor::geo::Vector3d side = qor::geo::crossProduct(tangent, reference);
    const qor::geo::Vector3d up = qor::geo::crossProduct(tangent, side);
    return qor::geo::Xform::frame(origin, tangent, side, up);
}

void place_ring(const Outline& outline, const qor::geo::Xform& frame, std::span<geometry::Point3d> ring) {
    for (std::size_t k = 0; k < outline.size(); ++k) {
        qor::geo::Point3d point = outline[k];
        point.transform(frame);
        ring[k] = vertex(point);
    }
}

// Where the outline turns counter-clockwise about the member axis, the side
// triangles P[k], Q[k], Q[k + 1] face into the solid, and so do a cap
// triangle in the outline's turn at the start and a reversed one at the end;
// where it turns clockwise, all of them face out. Either way the surface is
// oriented one way throughout, as a closed solid must be.
std::vector<std::uint32_t> band_indices(std::size_t ring_size, const std::vector<std::uint32_t>& cap) {
    const auto n = static_cast<std::uint32_t>(ring_size);
    const std::size_t cap_corners = cap.size() - cap.size() % 3;
    std::vector<std::uint32_t> band;
    band.reserve(6 * ring_size + 2 * cap_corners);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t next = k + 1 < n ? k + 1 : 0;
        band.insert(band.end(), {k, n + k, n + next, n + next, next, k});
    }
    for (std::size_t t = 0; t < cap_corners; t += 3) band.insert(band.end(), {cap[t], cap[t + 1], cap[t + 2]});
    for (std::size_t t = 0; t < cap_corners; t += 3) band.insert(band.end(), {n + cap[t], n + cap[t + 2], n + cap[t + 1]});
    return band;
}

void append_band(std::span<const geometry::Point3d> rings, std::span<const std::uint32_t> band,
                 std::vector<geometry::Point3d>& vertices) {
    // Inserted as one range of known length: the list checks its room once
    // and copies each vertex straight into place, where appending them one
    // by one, or sizing the list first and writing every vertex twice, cost
    // as much as the reply's fresh memory.
    prefetch_room(vertices, band.size());
    vertices.insert(vertices.end(), RingPoints(rings, band.data()), RingPoints(rings, band.data() + band.size()));
}

}  // namespace tessarin::model::fea
