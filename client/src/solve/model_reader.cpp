/*
 * Builds a StoredModel from three kinds of calls on an open project. Table queries supply nodes,
 * beams and quads, the entity lists supply points, lines and areas, and the section and material
 * lists follow. Query cells arrive as optional numbers and are cast to whole numbers where they
 * hold record numbers. Entities need two calls, because a line's entity row id comes only from the
 * id list, matched by guid and number. Anything that cannot be read is raised as ModelRefused,
 * naming the record.
 */
#include "model_reader.h"

#include <map>
#include <utility>

#include "model_refused.h"
#include "project_service_services.h"
#include "table_rows.h"
#include "typed_call.h"

namespace feasolve {
namespace {

namespace fea = tessarin::model::fea;
namespace geometry = tessarin::model::geometry;

// Every operation call in this file asks for this one encoding.
constexpr auto encoding = feactl::Encoding::compact_binary_v2;

Vec3 vec(const geometry::Point3d& p) { return {p.x, p.y, p.z}; }
Vec3 vec(const geometry::Vector3& v) { return {v.x, v.y, v.z}; }

// Reads a table query whose cells must all hold values; `what` names the
// table in the error.
std::vector<std::vector<double>> full_rows(feactl::RpcClient& client, const std::string& project,
                                           const std::string& sql, const char* what) {
  std::vector<std::vector<double>> rows;
  for (const auto& row : query_numbers(client, project, sql)) {
    std::vector<double> values;
    for (const auto& cell : row) {
      if (!cell) {
        // The error names the row by its first column, the record number, or by "?" when that cell
        // is itself empty.
        const std::string number = row.empty() || !row[0] ? "?" : std::to_string(static_cast<long long>(*row[0]));
        throw ModelRefused({std::string(what) + " " + number + ": a stored column is empty"});
      }
      values.push_back(*cell);
    }
    rows.push_back(std::move(values));
  }
  return rows;
}

// Truncates toward zero, so a stored 12.0 becomes 12.
std::int32_t whole(double value) { return static_cast<std::int32_t>(value); }

// Takes the start of the first curve of whichever kind it holds, a NURBS curve's first control
// point included; it returns nothing for no geometry or an empty control point list.
std::optional<Vec3> start_of(const fea::StructuralLine& line) {
  if (line.geometry.empty()) return std::nullopt;
  const auto& curve = line.geometry.front();
  if (curve.line.hasvalue()) return vec(curve.line.value().from);
  if (curve.arc.hasvalue()) return vec(curve.arc.value().from);
  if (curve.nurbs.hasvalue() && !curve.nurbs.value().control_points.empty())
    return vec(curve.nurbs.value().control_points.front());
  return std::nullopt;
}

// An x or z axis of zero length counts as global, as do unit axes within 1e-9 of global x and z;
// the point stores the negation of this.
bool is_global(const geometry::CoordinateSystem& system) {
  const Vec3 x = vec(system.x), z = vec(system.z);
  const bool unset = length(x) == 0 || length(z) == 0;
  return unset || (length(unit(x) - Vec3{1, 0, 0}) < 1e-9 && length(unit(z) - Vec3{0, 0, 1}) < 1e-9);
}

void read_entities(feactl::RpcClient& client, const std::string& project, StoredModel& model) {
  const auto entities = feactl::call<fea::ALL_ENTITIES>(client, project, "get_objects", fea::GET_ALL_ENTITIES{}, encoding);
  // Beam results name their line by its entity row, which only the id list carries.
  const auto ids = feactl::call<fea::ALL_ENTITIES_ID>(client, project, "get_objects_id", fea::GET_ALL_ENTITIES_ID{}, encoding);
  // A multimap keeps repeated (guid, number) pairs side by side so that they can be counted
  // instead of overwriting each other.
  std::multimap<std::pair<std::string, std::int32_t>, std::int32_t> row_of;
  for (const auto& id : ids.entities) row_of.emplace(std::pair{id.guid, id.no}, id.id);

  for (const auto& entity : entities.entities) {
    if (entity.spt.hasvalue()) {
      const auto& spt = entity.spt.value();
      // Supports are copied one by one; a point without any keeps an empty list.
      StoredPoint point{entity.no, vec(spt.position), {}, !is_global(spt.coordinate_system)};
      if (spt.supports.hasvalue())
        for (const auto& support : spt.supports.value())
          point.supports.push_back({support.id, support.kind, support.ref_cs});
      model.points.push_back(std::move(point));
    } else if (entity.sln.hasvalue()) {
      const auto& sln = entity.sln.value();
      // Both profiles stay 0 when the line carries no member data.
      StoredLine line{entity.no, 0, entity.guid, 0, 0, start_of(sln)};
      if (sln.member.hasvalue()) {
        line.start_profile = sln.member.value().start.profile;
        line.end_profile = sln.member.value().end.profile;
      }
      const auto key = std::pair{entity.guid, entity.no};
      // Refused unless the pair occurs exactly once, both when it is absent (count 0) and when it
      // is repeated.
      if (row_of.count(key) != 1)
        throw ModelRefused({"line " + std::to_string(entity.no) + ": its entity row cannot be told apart (guid \"" +
                            entity.guid + "\" and number stored " + std::to_string(row_of.count(key)) + " times)"});
      line.entity_id = row_of.find(key)->second;
      model.lines.push_back(std::move(line));
    } else if (entity.sar.hasvalue()) {
      model.areas.push_back({entity.no, entity.sar.value().thickness});
    }
  }
}

}  // namespace

StoredModel read_model(feactl::RpcClient& client, const std::string& project) {
  StoredModel model;
  // Each query's column order matches the field order of the record built from it; for example
  // r[1], r[2] and r[3] are x, y and z.
  for (const auto& r : full_rows(client, project, "SELECT number, x, y, z FROM node", "node"))
    model.nodes.push_back({whole(r[0]), {r[1], r[2], r[3]}});
  for (const auto& r : full_rows(client, project,
                                 "SELECT number, node0, node1, line, local_z_x, local_z_y, local_z_z FROM beam", "beam"))
    model.beams.push_back({whole(r[0]), whole(r[1]), whole(r[2]), whole(r[3]), {r[4], r[5], r[6]}});
  for (const auto& r :
       full_rows(client, project, "SELECT number, node0, node1, node2, node3, area FROM quad", "quad"))
    model.quads.push_back({whole(r[0]), {whole(r[1]), whole(r[2]), whole(r[3]), whole(r[4])}, whole(r[5])});

  read_entities(client, project, model);

  const auto sections =
      feactl::call<fea::CrossSectionReply>(client, project, "get_cross_section", fea::GetCrossSectionRequest{}, encoding);
  for (const auto& s : sections.cross_sections) model.sections.push_back({s.number, s.area, s.iy, s.iz, s.iyz, s.it});

  const auto materials = feactl::call<tessarin::Batch<fea::Material>>(client, project, "list_materials",
                                                                      fea::ListMaterials{}, encoding);
  for (const auto& m : materials.items) {
    StoredMaterial material{m.name, m.emod, m.gmod, m.rho, std::nullopt};
    // mue stays empty when the material has none stored, instead of becoming 0.
    if (!m.mue.is_nothing()) material.mue = m.mue.value();
    model.materials.push_back(std::move(material));
  }
  return model;
}

}  // namespace feasolve
