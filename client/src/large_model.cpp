#include "large_model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "demo_model.h"
#include "model_geometry.h"

namespace feactl::large {
namespace {

namespace geometry = tessarin::model::geometry;

constexpr double mesh = 0.25;  // quad size [m]
constexpr int cells_x = 336;   // quads along x: 84 m
constexpr int cells_y = 304;   // quads along y: 76 m
constexpr double level = 3.5;  // slab and column tops [m]
constexpr double bay = 4.0;    // column grid [m]
constexpr double beam_spacing = 2.0;
constexpr int columns_x = 22;
constexpr int columns_y = 20;
constexpr int beam_elements_per_bay = 4;
constexpr int column_elements = 2;

constexpr int column_section = 1;
constexpr int main_beam_section = 2;       // on the column lines
constexpr int secondary_beam_section = 3;  // between them

constexpr double slab_load = 6.25;  // kN/m2: 0.25 m of concrete
constexpr double live_pressure = 5.0;

// A rectangle of the slab plane, in metres.
struct Box {
  double x0, y0, x1, y1;
  bool contains(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
  bool covers(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

constexpr double width = cells_x * mesh;
constexpr double depth = cells_y * mesh;
// Areas are the slab's quarters, numbered 1 to 4 from the lower left, row by row.
const std::array<Box, 4> areas = {{{0, 0, 42, 38}, {42, 0, width, 38}, {0, 38, 42, depth}, {42, 38, width, depth}}};
// Openings between two column lines, so no column stands in one.
const std::array<Box, 2> openings = {{{16, 8, 20, 20}, {64, 48, 68, 60}}};
const std::array<int, 2> opening_areas = {1, 4};
// The live load stands on the areas with the openings.
bool live_loaded(double x, double y) { return areas[0].covers(x, y) || areas[3].covers(x, y); }

bool in_opening(double x, double y) {
  for (const Box& box : openings)
    if (box.contains(x, y)) return true;
  return false;
}

int area_of(double x, double y) {
  for (std::size_t a = 0; a < areas.size(); ++a)
    if (areas[a].contains(x, y)) return static_cast<int>(a) + 1;
  return 0;
}

geometry::Loop rectangle(const Box& box, geometry::LoopKind kind) {
  const std::array corners{point(box.x0, box.y0, level), point(box.x1, box.y0, level), point(box.x1, box.y1, level),
                           point(box.x0, box.y1, level)};
  geometry::Loop loop;
  loop.kind = kind;
  for (std::size_t i = 0; i < corners.size(); ++i)
    loop.curves.push_back(straight(corners[i], corners[(i + 1) % corners.size()]));
  return loop;
}

std::string guid(int type, int number) {
  char text[40];
  std::snprintf(text, sizeof text, "1a2e0000-0000-4000-8000-%02d%010d", type, number);
  return text;
}

int slab_node(int i, int j) { return 1 + i + (cells_x + 1) * j; }
int column_node(int column, int k) { return 1 + (cells_x + 1) * (cells_y + 1) + column * column_elements + k; }

// One structural line: a beam over one bay (or half a bay) or a column.
struct LineSpan {
  int number;
  int section;
  bool column;
  int column_index;  // columns only
  int i0, j0, i1, j1;  // slab grid ends; for a column its top
  double x0() const { return i0 * mesh; }
  double y0() const { return j0 * mesh; }
  double x1() const { return i1 * mesh; }
  double y1() const { return j1 * mesh; }
  double length() const { return column ? level : std::hypot(x1() - x0(), y1() - y0()); }
};

int grid_step(double metres) { return static_cast<int>(std::lround(metres / mesh)); }

// Beams along every 2 m line of the slab, one line per bay, left out where
// the bay runs inside an opening; then the columns.
std::vector<LineSpan> line_spans() {
  std::vector<LineSpan> spans;
  const int bay_cells = grid_step(bay);
  const int beam_cells = grid_step(beam_spacing);
  const auto add_beam = [&](int i0, int j0, int i1, int j1, bool on_column_line) {
    const double mid_x = (i0 + i1) * mesh / 2, mid_y = (j0 + j1) * mesh / 2;
    if (in_opening(mid_x, mid_y)) return;
    spans.push_back({static_cast<int>(spans.size()) + 1,
                     on_column_line ? main_beam_section : secondary_beam_section, false, 0, i0, j0, i1, j1});
  };
  for (int j = 0; j <= cells_y; j += beam_cells)
    for (int i = 0; i + bay_cells <= cells_x; i += bay_cells) add_beam(i, j, i + bay_cells, j, j % bay_cells == 0);
  for (int i = 0; i <= cells_x; i += beam_cells)
    for (int j = 0; j + bay_cells <= cells_y; j += bay_cells) add_beam(i, j, i, j + bay_cells, i % bay_cells == 0);
  for (int cy = 0; cy < columns_y; ++cy)
    for (int cx = 0; cx < columns_x; ++cx) {
      const int i = cx * bay_cells, j = cy * bay_cells;
      spans.push_back({static_cast<int>(spans.size()) + 1, column_section, true, cy * columns_x + cx, i, j, i, j});
    }
  return spans;
}

// Column feet, from the ground up to the slab.
geometry::Point3d foot_of(const LineSpan& column) { return point(column.x0(), column.y0(), 0.0); }

// The nodes of a line's elements, from its start.
std::vector<int> line_nodes(const LineSpan& span) {
  std::vector<int> nodes;
  if (span.column) {
    for (int k = 0; k < column_elements; ++k) nodes.push_back(column_node(span.column_index, k));
    nodes.push_back(slab_node(span.i0, span.j0));
    return nodes;
  }
  const int di = (span.i1 - span.i0) / beam_elements_per_bay, dj = (span.j1 - span.j0) / beam_elements_per_bay;
  for (int k = 0; k <= beam_elements_per_bay; ++k) nodes.push_back(slab_node(span.i0 + k * di, span.j0 + k * dj));
  return nodes;
}

// Area load at a point of the slab in a load case [kN/m2].
double pressure(int loadcase, double x, double y) {
  if (loadcase == demo::dead_load) return slab_load;
  return live_loaded(x, y) ? live_pressure : 0.0;
}

// A smooth unevenness, so that the extremes of the model are a few lines and
// not hundreds of equal ones.
double unevenness(double x, double y) { return 1.0 + 0.15 * std::sin(0.37 * x + 0.23 * y); }

// The load per length a beam carries: the slab strip between its neighbours,
// half of it at the slab's edge, more on the stiffer column lines.
double beam_load(const LineSpan& span, int loadcase) {
  const double mid_x = (span.x0() + span.x1()) / 2, mid_y = (span.y0() + span.y1()) / 2;
  const bool along_x = span.j0 == span.j1;
  const double across = along_x ? mid_y : mid_x;
  const double extent = along_x ? depth : width;
  const double strip = (across <= 0.0 || across >= extent) ? beam_spacing / 2 : beam_spacing;
  const double share = span.section == main_beam_section ? 1.4 : 0.8;
  return pressure(loadcase, mid_x, mid_y) * strip * share * unevenness(mid_x, mid_y);
}

// Section forces at `s` of a beam fixed at both ends under a uniform load,
// with a little sideways bending and torsion as a real floor has.
fea::BeamResult beam_forces(double w, double length, double s) {
  fea::BeamResult r;
  r.shear_force_z = w * (length / 2 - s);
  r.bending_moment_y = w * (6 * s * length - 6 * s * s - length * length) / 12;
  r.shear_force_y = 0.04 * r.shear_force_z;
  r.bending_moment_z = 0.04 * r.bending_moment_y;
  r.torsional_moment = 0.01 * w * length * std::cos(std::numbers::pi * s / length);
  return r;
}

// A column carries the slab of its bay; the unevenness of the loads beside
// it bends it a little, most at its ends.
fea::BeamResult column_forces(const LineSpan& column, int loadcase, double s) {
  const double x = column.x0(), y = column.y0();
  const bool edge_x = x <= 0.0 || x >= width, edge_y = y <= 0.0 || y >= depth;
  const double tributary = (edge_x ? bay / 2 : bay) * (edge_y ? bay / 2 : bay);
  const double load = pressure(loadcase, x, y) * tributary * unevenness(x, y);
  const double end_moment = 0.03 * load * std::sin(0.5 * x + 0.3 * y);
  fea::BeamResult r;
  r.n = -load;
  r.bending_moment_y = end_moment * (2 * s / level - 1);
  r.bending_moment_z = 0.5 * end_moment * (1 - 2 * s / level);
  r.shear_force_z = 2 * end_moment / level;
  r.shear_force_y = -end_moment / level;
  return r;
}

// Slab deflection: none over the columns, most in the middle of a bay.
double deflection(int loadcase, double x, double y) {
  const double sx = std::sin(std::numbers::pi * x / bay), sy = std::sin(std::numbers::pi * y / bay);
  return -0.0004 * pressure(loadcase, x, y) * (sx * sx + sy * sy) * unevenness(x, y);
}

fea::CrossSectionGeometry outline(int number, std::vector<geometry::Point3d> points) {
  fea::CrossSectionGeometry section;
  section.number = number;
  section.boundary.kind = geometry::kPolygon;
  points.push_back(points.front());  // closed by repeating the first corner, as modellers store it
  section.boundary.points = std::move(points);
  return section;
}

// Section outlines in the section's plane (local y, z; z points down on a
// horizontal member), beams hanging below the slab.
fea::CrossSectionGeometry column_outline() {
  const double a = 0.2;
  return outline(column_section, {point(0, -a, -a), point(0, a, -a), point(0, a, a), point(0, -a, a)});
}

// Walked from the middle of the lower flange: the mesh drops a corner that
// lies on one line with the first corner and the one kept before it, which
// from a flange's corner would cut off the opposite flange's corner.
fea::CrossSectionGeometry main_beam_outline() {
  const double b = 0.15, h = 0.5, flange = 0.03, web = 0.01;
  return outline(main_beam_section,
                 {point(0, 0, 0), point(0, b, 0), point(0, b, flange), point(0, web, flange),
                  point(0, web, h - flange), point(0, b, h - flange), point(0, b, h), point(0, -b, h),
                  point(0, -b, h - flange), point(0, -web, h - flange), point(0, -web, flange),
                  point(0, -b, flange), point(0, -b, 0)});
}

fea::CrossSectionGeometry secondary_beam_outline() {
  const double b = 0.1, h = 0.35;
  return outline(secondary_beam_section, {point(0, -b, 0), point(0, b, 0), point(0, b, h), point(0, -b, h)});
}

fea::CrossSection section(int number, const char* name, const char* type, double area, double iy, double iz) {
  fea::CrossSection s;
  s.number = number;
  s.name = name;
  s.type = type;
  s.area = area;
  s.iy = iy;
  s.iz = iz;
  s.it = std::min(iy, iz) / 10;
  return s;
}

fea::View view(const char* name, fea::CameraKind kind, geometry::Point3d eye, geometry::Point3d target) {
  fea::View v;
  v.name = name;
  v.camera.kind = kind;
  v.camera.position = eye;
  v.camera.direction.x = target.x - eye.x;
  v.camera.direction.y = target.y - eye.y;
  v.camera.direction.z = target.z - eye.z;
  return v;
}

}  // namespace

std::vector<fea::CreateCrossSection> section_values() {
  std::vector<fea::CreateCrossSection> requests(3);
  requests[0].cross_section = section(column_section, "R 400/400", "rectangle", 0.16, 2.133e-3, 2.133e-3);
  requests[1].cross_section = section(main_beam_section, "I 300/500", "I-section", 0.0228, 8.9e-4, 1.35e-4);
  requests[2].cross_section = section(secondary_beam_section, "R 200/350", "rectangle", 0.07, 7.15e-4, 2.33e-4);
  return requests;
}

std::vector<tessarin::PutObject<fea::CrossSectionGeometry>> section_outlines() {
  std::vector<tessarin::PutObject<fea::CrossSectionGeometry>> puts;
  for (auto&& geometry : {column_outline(), main_beam_outline(), secondary_beam_outline()}) {
    tessarin::PutObject<fea::CrossSectionGeometry> put;
    put.key = geometry.number;
    put.value = geometry;
    puts.push_back(std::move(put));
  }
  return puts;
}

fea::CREATE entities() {
  fea::CREATE request;
  const std::vector<LineSpan> spans = line_spans();
  int point_number = 1;
  for (const LineSpan& span : spans) {
    if (!span.column) continue;
    fea::Entity entity;
    entity.type = 0;
    entity.no = point_number++;
    entity.guid = guid(0, entity.no);
    auto& spt = entity.spt.set();
    spt.position = foot_of(span);
    for (auto direction : {fea::kSupport_X, fea::kSupport_Y, fea::kSupport_Z}) {
      fea::Support support;
      support.id = direction;
      support.kind = fea::kSupport_Fixed;
      spt.supports.set().push_back(support);
    }
    request.entities.push_back(std::move(entity));
  }
  for (const LineSpan& span : spans) {
    fea::Entity entity;
    entity.type = 1;
    entity.no = span.number;
    entity.guid = guid(1, span.number);
    auto& line = entity.sln.set();
    auto& member = line.member.set();
    member.start.profile = span.section;
    member.end.profile = span.section;
    const geometry::Point3d from = span.column ? foot_of(span) : point(span.x0(), span.y0(), level);
    line.geometry.push_back(straight(from, point(span.x1(), span.y1(), level)));
    request.entities.push_back(std::move(entity));
  }
  for (std::size_t a = 0; a < areas.size(); ++a) {
    fea::Entity entity;
    entity.type = 2;
    entity.no = static_cast<int>(a) + 1;
    entity.guid = guid(2, entity.no);
    auto& area = entity.sar.set();
    area.thickness = 0.25;
    area.loops.push_back(rectangle(areas[a], geometry::kOuterLoop));
    for (std::size_t o = 0; o < openings.size(); ++o)
      if (opening_areas[o] == entity.no) area.loops.push_back(rectangle(openings[o], geometry::kInnerLoop));
    request.entities.push_back(std::move(entity));
  }
  return request;
}

fea::AddFiniteElements finite_elements() {
  fea::AddFiniteElements request;
  std::vector<bool> used(static_cast<std::size_t>((cells_x + 1) * (cells_y + 1)), false);
  for (int j = 0; j < cells_y; ++j)
    for (int i = 0; i < cells_x; ++i) {
      const double x = (i + 0.5) * mesh, y = (j + 0.5) * mesh;
      if (in_opening(x, y)) continue;
      fea::FEQuad quad;
      quad.number = static_cast<int>(request.quads.size()) + 1;
      quad.node0 = slab_node(i, j);
      quad.node1 = slab_node(i + 1, j);
      quad.node2 = slab_node(i + 1, j + 1);
      quad.node3 = slab_node(i, j + 1);
      quad.structural_area = area_of(x, y);
      for (int n : {quad.node0, quad.node1, quad.node2, quad.node3}) used[n - 1] = true;
      request.quads.push_back(quad);
    }
  for (int j = 0; j <= cells_y; ++j)
    for (int i = 0; i <= cells_x; ++i) {
      if (!used[slab_node(i, j) - 1]) continue;
      fea::FENode node;
      node.number = slab_node(i, j);
      node.position = point(i * mesh, j * mesh, level);
      request.nodes.push_back(node);
    }
  for (const LineSpan& span : line_spans()) {
    const std::vector<int> nodes = line_nodes(span);
    if (span.column) {
      for (int k = 0; k < column_elements; ++k) {
        fea::FENode node;
        node.number = nodes[k];
        node.position = point(span.x0(), span.y0(), level * k / column_elements);
        request.nodes.push_back(node);
      }
    }
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
      fea::FEBeam beam;
      beam.number = static_cast<int>(request.beams.size()) + 1;
      beam.node0 = nodes[k];
      beam.node1 = nodes[k + 1];
      beam.structural_line = span.number;
      if (span.column) beam.local_z.x = -1.0;
      else beam.local_z.z = -1.0;
      request.beams.push_back(beam);
    }
  }
  return request;
}

fea::AddResultRequest results(const std::map<std::int32_t, std::int32_t>& line_ids) {
  fea::AddResultRequest request;
  const fea::AddFiniteElements elements = finite_elements();
  const std::vector<LineSpan> spans = line_spans();
  for (int loadcase : {demo::dead_load, demo::live_load}) {
    for (const fea::FENode& node : elements.nodes) {
      fea::NodeResult result;
      result.element = node.number;
      result.lc = loadcase;
      const bool in_slab = node.position.z == level;
      result.uz = in_slab ? deflection(loadcase, node.position.x, node.position.y) : 0.0;
      request.node_results.push_back(result);
    }
    int element = 1;
    for (const LineSpan& span : spans) {
      const std::int32_t entity_id = line_ids.at(span.number);
      const int count = span.column ? column_elements : beam_elements_per_bay;
      const double length = span.length(), piece = length / count, w = beam_load(span, loadcase);
      for (int k = 0; k < count; ++k, ++element) {
        for (int end = 0; end < 2; ++end) {
          const double s = (k + end) * piece;
          fea::BeamResult result = span.column ? column_forces(span, loadcase, s) : beam_forces(w, length, s);
          result.element = element;
          result.lc = loadcase;
          result.entity_id = entity_id;
          result.x = end * piece;
          result.xn = end;
          result.s = s;
          request.beam_results.push_back(result);
        }
      }
    }
  }
  return request;
}

std::vector<fea::View> views() {
  return {
      view("overview", fea::kPerspective, point(-28, -52, 62), point(42, 38, 0)),
      view("opening", fea::kPerspective, point(11, -1, 14), point(18, 14, level)),
      view("elevation", fea::kPerspective, point(18, -15, 3.4), point(18, 0, 3.1)),
  };
}

}  // namespace feactl::large
