#include "tessarin/model/fea/mesh/section_cap.h"

#include <cmath>
#include <numeric>

namespace tessarin::model::fea {
namespace {

struct Point2 {
    double u, v;
};

// Twice the signed area of the triangle a, b, c: positive when it turns
// counter-clockwise.
double turn(const Point2& a, const Point2& b, const Point2& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Newell's normal: its length is twice the area, and it does not depend on
// which point the sum starts at, unlike the cross product of two edges.
qor::geo::Vector3d newell_normal(const Outline& outline) {
    qor::geo::Vector3d normal;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const qor::geo::Point3d& a = outline[i];
        const qor::geo::Point3d& b = outline[(i + 1) % outline.size()];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

// The outline seen along its normal's largest component, which keeps the
// projection's area as large as it can be. Triangles are emitted in the
// outline's own order, so the orientation of the 3D outline carries over
// whichever way the projection mirrors it.
std::vector<Point2> project(const Outline& outline, const qor::geo::Vector3d& normal) {
    const double ax = std::abs(normal.x), ay = std::abs(normal.y), az = std::abs(normal.z);
    std::vector<Point2> points;
    points.reserve(outline.size());
    for (const qor::geo::Point3d& p : outline) {
        if (ax >= ay && ax >= az) points.push_back({p.y, p.z});
        else if (ay >= az) points.push_back({p.z, p.x});
        else points.push_back({p.x, p.y});
    }
    return points;
}

bool inside_or_on(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

}  // namespace

std::vector<std::uint32_t> cap_triangles(const Outline& outline) {
    std::vector<std::uint32_t> triangles;
    if (outline.size() < 3) return triangles;
    const std::vector<Point2> points = project(outline, newell_normal(outline));
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i)
        area += turn({0, 0}, points[i], points[(i + 1) % points.size()]);
    if (area == 0.0) return triangles;
    // Turns measured with this sign are positive where the outline is convex.
    const double orientation = area > 0 ? 1.0 : -1.0;

    // Ear clipping: cut off a convex corner whose triangle holds no other
    // corner, until one triangle is left. Cubic in the corners at worst, but
    // done once per section, and sections have a few dozen at most.
    std::vector<std::uint32_t> left(points.size());
    std::iota(left.begin(), left.end(), 0u);
    const auto at = [&](std::size_t k) { return points[left[k % left.size()]]; };
    const auto is_ear = [&](std::size_t k) {
        const Point2 a = at(k + left.size() - 1), b = at(k), c = at(k + 1);
        if (orientation * turn(a, b, c) <= 0) return false;
        for (std::size_t j = 0; j < left.size(); ++j) {
            if (j == k || (j + 1) % left.size() == k || j == (k + 1) % left.size()) continue;
            const Point2 p = at(j);
            const bool inside = orientation > 0 ? inside_or_on(p, a, b, c) : inside_or_on(p, c, b, a);
            if (inside) return false;
        }
        return true;
    };
    std::size_t k = 0;
    std::size_t tried = 0;
    while (left.size() > 3) {
        // A self-crossing outline can run out of ears: then a corner is cut
        // all the same, so that the loop always ends.
        if (is_ear(k) || tried >= left.size()) {
            const std::size_t before = (k + left.size() - 1) % left.size(), after = (k + 1) % left.size();
            triangles.insert(triangles.end(), {left[before], left[k], left[after]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            if (k >= left.size()) k = 0;
            tried = 0;
        } else {
            k = (k + 1) % left.size();
            ++tried;
        }
    }
    triangles.insert(triangles.end(), {left[0], left[1], left[2]});
    return triangles;
}

}  // namespace tessarin::model::fea
