#include "tessarin/model/fea/mesh/get_mesh_for_beams.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <qor/geo/line3d.h>
#include <qor/log/global_log.h>

#include "beam_rows.h"
#include "output_room.h"
#include "section_table.h"
#include "tessarin/model/fea/mesh/beam_extrusion.h"

namespace tessarin::model::fea {
namespace {

constexpr std::int32_t triangle_mesh_type = 2;
constexpr double line_tolerance = 0.0;

qor::geo::Point3d geo_point(const geometry::Point3d& point) { return {point.x, point.y, point.z}; }

// The two rings of the curve being swept, start ring first, kept from one
// curve to the next so that sweeping a curve allocates nothing once they
// have grown.
using RingBuffer = std::vector<geometry::Point3d>;

// Sweeps the section along one curve record of a structural line, or says
// in the log why that record is left out.
void extrude_curve(const ProjectContext& project, const AxisCurve& curve, const SectionShape& section,
                   RingBuffer& rings, std::vector<geometry::Point3d>& vertices) {
    const std::optional<qor::geo::Line3d> axis =
        curve.line ? qor::geo::Line3d::make(geo_point(curve.from), geo_point(curve.to), line_tolerance) : std::nullopt;
    if (!axis) {
        QOR_LOG(qor::log::info) << project.instance_id << ": skip SLN with invalid qor::geo geometry";
        return;
    }

    // A straight axis has one tangent, its direction: both rings share a
    // frame, which the end ring only moves.
    const std::size_t ring_size = section.outline.size();
    if (rings.size() < 2 * ring_size) rings.resize(2 * ring_size);
    qor::geo::Xform frame = section_frame(axis->start(), axis->direction());
    place_ring(section.outline, frame, std::span(rings).first(ring_size));
    frame.setOrigin(axis->end());
    place_ring(section.outline, frame, std::span(rings).subspan(ring_size, ring_size));
    append_band(std::span(rings).first(2 * ring_size), section.band, vertices);
}

std::span<const AxisCurve> curves_of(const BeamRows& beams, const BeamRow& row) {
    return std::span(beams.curves).subspan(row.first_curve, row.curve_count);
}

// What the sweep needs to know before it starts, gathered in one pass over
// the rows: the section of each row's member, looked up once (null where the
// row has no member or no positive profile, or where the table lacks the
// profile), and how many vertices the sweep appends at most: every straight
// curve of a member with a usable section makes one band with its two caps.
// Reserving them up front spares the reply's vertex list the copies and
// fresh pages of growing step by step, which for large models cost as much
// as the sweep itself.
struct SweepPlan {
    std::vector<const SectionShape*> sections;
    std::size_t most_vertices = 0;
};

SweepPlan plan_sweep(const BeamRows& beams, const std::map<std::int32_t, SectionShape>& sections) {
    SweepPlan plan;
    plan.sections.assign(beams.rows.size(), nullptr);
    for (std::size_t i = 0; i < beams.rows.size(); ++i) {
        const BeamRow& row = beams.rows[i];
        if (!row.member || row.profile <= 0) continue;
        const auto found = sections.find(row.profile);
        if (found == sections.end()) continue;
        const SectionShape& section = found->second;
        plan.sections[i] = &section;
        if (section.outline.size() < 3) continue;
        for (const AxisCurve& curve : curves_of(beams, row))
            if (curve.line) plan.most_vertices += section.band.size();
    }
    return plan;
}

void extrude_line(const ProjectContext& project, const BeamRows& beams, const BeamRow& row,
                  const SectionShape* section, RingBuffer& rings, std::vector<geometry::Point3d>& vertices) {
    for (const AxisCurve& curve : curves_of(beams, row)) {
        if (!row.member) {
            QOR_LOG(qor::log::info) << project.instance_id << ": skip SLN without member";
            continue;
        }
        if (row.profile <= 0) {
            QOR_LOG(qor::log::info) << project.instance_id << ": skip SLN without CS";
            continue;
        }
        if (section == nullptr) throw std::out_of_range("invalid map<K, T> key");
        if (section->outline.size() < 3) {
            QOR_LOG(qor::log::info) << project.instance_id << ": skip SLN with invalid CS polygon";
            continue;
        }
        extrude_curve(project, curve, *section, rings, vertices);
    }
}

}  // namespace

void get_mesh_for_beams(const ProjectContext& project, MeshQuery request, MeshQueryResponse& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_mesh_for_beams()";
    if (request.mesh_type != triangle_mesh_type) throw std::runtime_error("mesh_type not supported");

    QOR_LOG(qor::log::info) << project.instance_id << ": get_mesh_for_beams: load sections";
    const std::map<std::int32_t, SectionShape> sections = load_section_table(project);
    QOR_LOG(qor::log::info) << project.instance_id << ": sections # " << sections.size();

    QOR_LOG(qor::log::info) << project.instance_id << ": load structural lines";
    // Only the profiles and axes are decoded: building whole entities cost
    // more than the sweep.
    const BeamRows beams = load_beam_rows(project);
    QOR_LOG(qor::log::info) << project.instance_id << ": entities # " << beams.rows.size();

    const SweepPlan plan = plan_sweep(beams, sections);
    std::vector<geometry::Point3d>& vertices = reply.mesh.vertices;
    reserve_output(vertices, plan.most_vertices);
    RingBuffer rings;
    for (std::size_t i = 0; i < beams.rows.size(); ++i) {
        if (!beams.rows[i].sln) {
            QOR_LOG(qor::log::info) << project.instance_id << ": skip non-SLN";
            continue;
        }
        extrude_line(project, beams, beams.rows[i], plan.sections[i], rings, vertices);
    }
    QOR_LOG(qor::log::info) << project.instance_id << ": created mesh with " << vertices.size() << " vertices.";
}

}  // namespace tessarin::model::fea
