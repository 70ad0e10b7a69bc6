/*
 * Builds deterministic sample records for the codec benchmark. Nodes are numbered from 1 and
 * placed by point. Structural lines each get a member, two to four chained straight pieces, a guid
 * and four typed properties. jitter has no state, so every call with the same arguments yields the
 * same bytes.
 */
#include "sample_records.h"

#include <cstdio>
#include <string>

namespace fea_bench {
namespace {

using tessarin::Variant;
using tessarin::model::fea::BeamEnd;
using tessarin::model::fea::Entity;
using tessarin::model::fea::FENode;
using tessarin::model::fea::Member;
using tessarin::model::fea::StructuralLine;
using tessarin::model::geometry::AnyCurve;
using tessarin::model::geometry::Line;
using tessarin::model::geometry::Point3d;

// Deterministic, so every run measures the same bytes.
double jitter(std::size_t i, int salt) { return double((i * 7919 + salt * 104729) % 1000) / 997.0; }

// Lays indices on a 100 by 100 grid per level, with 0.75 m spacing and levels 3.2 m apart. For
// example, i = 12345 gives 33.75, 17.25 and 3.2 before jitter. jitter adds between 0 and 999/997,
// about 1.002, with a different salt per axis.
Point3d point(std::size_t i, int salt) {
  return {double(i % 100) * 0.75 + jitter(i, salt), double(i / 100 % 100) * 0.75 + jitter(i, salt + 1),
          double(i / 10000) * 3.2 + jitter(i, salt + 2)};
}

// The first field stays below 0xFFFFFFFF, so it fits eight hex digits. The whole guid is 36
// characters plus the terminator within the 40-byte buffer while the second field fits twelve
// digits.
std::string guid(std::size_t i) {
  char text[40];
  std::snprintf(text, sizeof text, "%08zx-4b1d-4c2e-9a7f-%012zx", i * 2654435761u % 0xFFFFFFFFu,
                i * 40503u + 17u);
  return text;
}

// Each helper sets exactly one optional of the Variant.
Variant int_value(int32_t value) { Variant v; v.value_int32.set(value); return v; }
Variant double_value(double value) { Variant v; v.value_double.set(value); return v; }
Variant string_value(std::string value) { Variant v; v.value_string.set(std::move(value)); return v; }
Variant bool_value(bool value) { Variant v; v.bool_.set(value); return v; }

Member member(std::size_t i) {
  Member m;
  // Profiles cycle through 1 to 12 and are the same at both ends.
  m.start.profile = int32_t(i % 12 + 1);
  m.end.profile = int32_t(i % 12 + 1);
  // Most members sit on their axis; every fourth is offset at both ends.
  if (i % 4 == 0) {
    m.start.excentricity = {0.0, 0.05, -0.125};
    m.end.excentricity = {0.0, 0.05, -0.125};
  }
  return m;
}

}  // namespace

std::vector<FENode> make_nodes(std::size_t count) {
  std::vector<FENode> nodes(count);
  for (std::size_t i = 0; i < count; ++i) {
    nodes[i].number = int32_t(i + 1);
    nodes[i].position = point(i, 0);
  }
  return nodes;
}

std::vector<Entity> make_structural_lines(std::size_t count) {
  std::vector<Entity> entities(count);
  for (std::size_t i = 0; i < count; ++i) {
    StructuralLine& line = entities[i].sln.set();
    line.member.set(member(i));
    // Lines have 2, 3 or 4 pieces in turn. Piece k ends at point(i * 4 + k + 1) and piece k + 1
    // starts there, so the pieces form one chain.
    std::size_t pieces = 2 + i % 3;
    for (std::size_t k = 0; k < pieces; ++k) {
      Line piece;
      piece.from = point(i * 4 + k, 3);
      piece.to = point(i * 4 + k + 1, 3);
      line.geometry.emplace_back().line.set(std::move(piece));
    }
    Entity& entity = entities[i];
    entity.guid = guid(i);
    entity.type = 2;
    entity.no = int32_t(i + 1);
    // The four keys are distinct, so each emplace inserts.
    entity.properties.emplace("name", string_value("Line " + std::to_string(i + 1)));
    entity.properties.emplace("material", int_value(int32_t(i % 5 + 1)));
    // The rotation lies between 0 and about 90.18.
    entity.properties.emplace("rotation", double_value(jitter(i, 9) * 90.0));
    // Every seventh line, starting with i = 0, is inactive.
    entity.properties.emplace("is_active", bool_value(i % 7 != 0));
  }
  return entities;
}

}  // namespace fea_bench
