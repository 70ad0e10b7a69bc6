/*
 * Thins a section outline: points too close to the first point, or on the same line from it as the
 * last point kept, are dropped.
 */
#include "tessarin/model/fea/mesh/section_outline.h"

#include <optional>

namespace tessarin::model::fea {
namespace {

constexpr double same_point_distance = 0.001;
constexpr double parallel_angle = 1e-6;

}  // namespace

Outline clean_section_outline(const Outline& points) {
    Outline kept;
    if (points.empty()) return kept;
    const qor::geo::Point3d& reference = points.front();
    kept.push_back(reference);
    std::optional<qor::geo::Vector3d> direction;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const qor::geo::Point3d& point = points[i];
        // Written as a negated comparison so that a distance that is not a number is skipped as
        // well.
        if (!(point.distanceTo(reference) > same_point_distance)) continue;
        const qor::geo::Vector3d offset = point - reference;
        // The direction runs from the first point, not the previous one: kept offsets (1,0,0) then
        // (2,0,0) drop the second.
        if (direction && offset.isParallelTo(*direction, parallel_angle)) continue;
        kept.push_back(point);
        direction = offset;
    }
    return kept;
}

}  // namespace tessarin::model::fea
