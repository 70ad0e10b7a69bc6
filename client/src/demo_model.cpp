/*
 * Builds each request of the small demo model as a plain value, without calling the server. Shared
 * numbers tie the requests together: quads name the slab by slab_area, beams name the line by
 * edge_beam_line, and the line's member and the section requests share edge_beam_section. The node
 * and beam results use the load case ids and the node and beam numbers made here. The server
 * assigns two ids, the calculation run's and the beam line's entity row id, and they arrive as
 * arguments, so load_cases and results can only be built after the steps that find those ids.
 */
#include "demo_model.h"

#include <array>
#include <vector>

#include <boost/uuid/string_generator.hpp>

#include "model_geometry.h"

namespace feactl::demo {
namespace {

namespace geometry = tessarin::model::geometry;

// Serves as both the slab's outer loop size and the beam's length, and equals nodes_per_row - 1
// one-metre quads, so the node grid in finite_elements covers exactly the outer loop.
constexpr double slab_size = 3.0;  // metres, one quad per metre
constexpr int nodes_per_row = 4;

// A closed square loop, walked counter-clockwise from its lower left corner.
geometry::Loop square(double low, double high, geometry::LoopKind kind) {
  const std::array corners{point(low, low), point(high, low), point(high, high), point(low, high)};
  geometry::Loop loop;
  loop.kind = kind;
  // Curve i runs from corner i to corner i + 1, and the modulo makes the fourth curve run from the
  // last corner back to the first, closing the loop.
  for (std::size_t i = 0; i < corners.size(); ++i)
    loop.curves.push_back(straight(corners[i], corners[(i + 1) % corners.size()]));
  return loop;
}

// Numbers nodes row by row from 1: column 2, row 1 gives 1 + 2 + 4 * 1 = 7, and the 4 x 4 grid
// runs from 1 to 16 (node_count).
int node_number(int column, int row) { return 1 + column + nodes_per_row * row; }

// Each corner point is fixed in z, so the four slab corners carry the supports.
fea::Entity corner_point(int number, double x, double y) {
  fea::Entity entity;
  entity.type = 0;
  entity.no = number;
  entity.guid = "guid:128:6d1c2b70-0000-4000-8000-00000000000" + std::to_string(number);
  auto& spt = entity.spt.set();
  spt.position = point(x, y);
  fea::Support support;
  support.id = fea::kSupport_Z;
  support.kind = fea::kSupport_Fixed;
  spt.supports.set().push_back(support);
  return entity;
}

fea::Entity edge_beam() {
  fea::Entity entity;
  entity.type = entity_type_line;
  entity.no = edge_beam_line;
  entity.guid = edge_beam_guid();
  auto& line = entity.sln.set();
  auto& member = line.member.set();
  member.start.profile = edge_beam_section;
  member.end.profile = edge_beam_section;
  // The line runs along y = 0 from x = 0 to x = slab_size, the edge the beam elements in
  // finite_elements lie on.
  line.geometry.push_back(straight(point(0, 0), point(slab_size, 0)));
  return entity;
}

fea::Entity slab() {
  fea::Entity entity;
  entity.type = 2;
  entity.no = slab_area;
  entity.guid = "6d1c2b70-0000-4000-8000-000000000020";
  auto& area = entity.sar.set();
  area.thickness = 0.25;
  area.loops.push_back(square(0.0, slab_size, geometry::kOuterLoop));
  // The inner loop spans 1 to 2 in both directions, exactly the quad that finite_elements leaves
  // out at row 1, column 1.
  area.loops.push_back(square(1.0, 2.0, geometry::kInnerLoop));
  tessarin::Variant name;
  name.value_string.set("slab with opening");
  entity.properties.emplace("name", name);
  return entity;
}

}  // namespace

// edge_beam stores the line under this same value, so the line can be found again by it.
const char* edge_beam_guid() { return "6d1c2b70-0000-4000-8000-000000000010"; }

fea::AddDBLog calculation_run() {
  fea::AddDBLog run;
  run.impact = "linear static";
  run.lc_0 = dead_load;
  run.node_0 = 1;
  run.beam_0 = 1;
  run.quad_0 = 1;
  run.source = "/calc/demo/slab.dat";
  run.model_version = "1";
  run.remark = "demo model";
  return run;
}

fea::AddLoadcasesRequest load_cases(std::int32_t calculation_run_id) {
  fea::AddLoadcasesRequest request;
  // Links the load cases to the run whose id the server assigned.
  request.src = calculation_run_id;
  request.dc = 0;  // the default design case
  // Each load case's id and number are both its dead_load or live_load constant, the ids the
  // results refer to.
  for (const auto& [id, title] : {std::pair{dead_load, "dead load"}, std::pair{live_load, "live load"}}) {
    fea::LoadcaseInfo info;
    info.id = id;
    info.number = id;
    info.title = title;
    request.loadcases.push_back(info);
  }
  return request;
}

fea::Material concrete() {
  fea::Material material;
  material.name = "C30/37";
  material.fam = fea::kConcrete;
  material.matno = 1;
  material.emod = 33000.0;
  material.gmod = 13750.0;
  material.mue = 0.2;
  material.gamma = 25.0;
  material.rho = 2500.0;
  material.alpha = 1.0e-5;
  material.extprops.values.emplace("fck", 30.0);
  return material;
}

fea::CreateCrossSection edge_beam_section_values() {
  constexpr double width = 0.3, height = 0.5;
  fea::CreateCrossSection request;
  auto& section = request.cross_section;
  section.number = edge_beam_section;
  section.name = "R 300/500";
  section.type = "rectangle";
  // For the 0.3 x 0.5 rectangle: area 0.15, iy = 0.3 * 0.5^3 / 12 = 0.003125 and iz = 0.5 * 0.3^3
  // / 12 = 0.001125.
  section.area = width * height;
  section.iy = width * height * height * height / 12.0;
  section.iz = height * width * width * width / 12.0;
  section.it = 0.00281;
  return request;
}

tessarin::PutObject<fea::CrossSectionGeometry> edge_beam_section_outline() {
  tessarin::PutObject<fea::CrossSectionGeometry> put;
  put.key = edge_beam_section;
  put.value.number = edge_beam_section;
  // In the section's own plane, across the member axis; closed by repeating
  // the first corner.
  put.value.boundary.kind = geometry::kPolygon;
  // y spans plus and minus 0.15 and z plus and minus 0.25, half the section's width and half its
  // height.
  put.value.boundary.points = {point(0, -0.15, -0.25), point(0, 0.15, -0.25), point(0, 0.15, 0.25),
                               point(0, -0.15, 0.25), point(0, -0.15, -0.25)};
  return put;
}

fea::CREATE entities() {
  fea::CREATE request;
  int number = 1;
  // Corners get numbers 1 to 4, counter-clockwise from the origin; with the line and the slab that
  // makes entity_count entities.
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {slab_size, 0.0}, {slab_size, slab_size}, {0.0, slab_size}})
    request.entities.push_back(corner_point(number++, x, y));
  request.entities.push_back(edge_beam());
  request.entities.push_back(slab());
  return request;
}

fea::AddFiniteElements finite_elements() {
  fea::AddFiniteElements request;
  for (int row = 0; row < nodes_per_row; ++row) {
    for (int column = 0; column < nodes_per_row; ++column) {
      fea::FENode node;
      node.number = node_number(column, row);
      node.position = point(column, row);
      request.nodes.push_back(node);
    }
  }
  int quad = 1;
  for (int row = 0; row + 1 < nodes_per_row; ++row) {
    for (int column = 0; column + 1 < nodes_per_row; ++column) {
      // The middle quad is skipped before a number is taken, so quads are numbered 1 to 8
      // (quad_count) without a gap.
      if (row == 1 && column == 1) continue;  // the opening
      fea::FEQuad element;
      element.number = quad++;
      // Corners go counter-clockwise: the first quad has nodes 1, 2, 6, 5.
      element.node0 = node_number(column, row);
      element.node1 = node_number(column + 1, row);
      element.node2 = node_number(column + 1, row + 1);
      element.node3 = node_number(column, row + 1);
      element.structural_area = slab_area;
      request.quads.push_back(element);
    }
  }
  // Three beams lie along the bottom row of nodes (y = 0), with beam n running from node n to node
  // n + 1.
  for (int column = 0; column + 1 < nodes_per_row; ++column) {
    fea::FEBeam beam;
    beam.number = column + 1;
    beam.node0 = node_number(column, 0);
    beam.node1 = node_number(column + 1, 0);
    beam.structural_line = edge_beam_line;
    beam.local_z.z = 1.0;
    request.beams.push_back(beam);
  }
  return request;
}

fea::AddResultRequest results(std::int32_t edge_beam_entity_id) {
  fea::AddResultRequest request;
  for (int load_case : {dead_load, live_load}) {
    // Live load results are the dead load values scaled by 0.6.
    const double factor = load_case == dead_load ? 1.0 : 0.6;
    for (int node = 1; node <= node_count; ++node) {
      fea::NodeResult result;
      result.element = node;
      result.lc = load_case;
      // Deflection grows with the node number: node 16 under dead load gets -0.016.
      result.uz = -0.001 * factor * node;
      if (node == 1) result.pz = 40.0 * factor;  // a support reaction
      request.node_results.push_back(result);
    }
    // Forces at both ends of each beam element, s running along the line.
    for (int beam = 1; beam <= beam_count; ++beam) {
      for (int end = 0; end < 2; ++end) {
        fea::BeamResult result;
        result.element = beam;
        result.lc = load_case;
        result.entity_id = edge_beam_entity_id;
        result.x = end;
        result.xn = end;
        // s is the distance along the line, from 0 to 3. Beam 2 has s = 1 at its start and s = 2
        // at its end, so adjacent elements give equal forces where they meet.
        result.s = beam - 1 + end;
        // Under dead load, shear falls linearly from 15 at s = 0 to -15 at s = 3, and the moment
        // below is 0 at both ends and 10 at s = 1 and s = 2.
        result.shear_force_z = factor * (15.0 - 10.0 * result.s);
        result.bending_moment_y = factor * 5.0 * result.s * (3.0 - result.s);
        request.beam_results.push_back(result);
      }
    }
  }
  return request;
}

fea::View overview() {
  fea::View view;
  view.name = "overview";
  view.camera.kind = fea::kPerspective;
  view.camera.position = point(8.0, -6.0, 5.0);
  view.camera.direction.x = -0.7;
  view.camera.direction.y = 0.5;
  view.camera.direction.z = -0.5;
  return view;
}

tessarin::dataflow::PutFlow post_processing_flow() {
  boost::uuids::string_generator parse;
  tessarin::dataflow::Node results;
  results.id = parse("0b7f6a52-1d0c-4c8e-9a51-2f4a3c5d6e71");
  results.type_id = "read_beam_results";
  results.outlets = {"forces"};
  results.ui_pos.x = 0.0;
  tessarin::dataflow::Node design;
  design.id = parse("0b7f6a52-1d0c-4c8e-9a51-2f4a3c5d6e72");
  design.type_id = "design_check";
  design.inlets = {"forces"};
  design.ui_pos.x = 200.0;
  tessarin::dataflow::Link link;
  // The link names both nodes by the ids set above, joining the results node's forces outlet to
  // the design node's forces inlet.
  link.from.id = results.id;
  link.from.port = "forces";
  link.to.id = design.id;
  link.to.port = "forces";

  tessarin::dataflow::PutFlow put;
  put.flow.meta.display_name = "beam design";
  put.flow.graph.nodes.emplace_back(results);
  put.flow.graph.nodes.emplace_back(design);
  put.flow.graph.links.emplace_back(link);
  return put;
}

}  // namespace feactl::demo
