/*
 * Ties each table's `raw` column to the bond message types it may hold, and gives every kind three
 * converters built from one template each. Decoding reads compact binary and writes Simple JSON,
 * then encodes that JSON again and compares the result with the input. So `exact` is true only
 * when the JSON alone rebuilds the stored bytes. The per-table arrays are fixed, and
 * find_record_kind searches only the kinds of the table it is given.
 */
#include "record_kinds.h"

#include <algorithm>
#include <array>

#include <bond/ext/bytes.h>

#include "dataflow_types.h"
#include "model_fea_types.h"

namespace feactl::dump {
namespace {

namespace fea = tessarin::model::fea;

std::vector<std::uint8_t> bytes_of(const bond::blob& blob) {
  return {blob.data(), blob.data() + blob.size()};
}

template <typename Message>
DecodedRecord decode(std::span<const std::uint8_t> bytes) {
  const auto message = bond::from_compact_binary<Message>(bytes);
  DecodedRecord record{bond::to_json(message)};
  // The round trip parses the written JSON back, re-encodes it and compares the result byte for
  // byte with the stored bytes.
  const bond::blob again = bond::to_compact_binary(bond::from_json<Message>(record.json));
  record.exact = std::ranges::equal(std::span(again.data(), again.size()), bytes);
  return record;
}

template <typename Message>
std::vector<std::uint8_t> encode(std::string_view json) {
  return bytes_of(bond::to_compact_binary(bond::from_json<Message>(json)));
}

template <typename Message>
std::string canonical_json(std::string_view json) {
  // Parsing and writing again gives one text for any JSON of the same message, which is what the
  // load compares against decoded bytes.
  return bond::to_json(bond::from_json<Message>(json));
}

template <typename Message>
constexpr RecordKind kind(const char* name) {
  return {name, &decode<Message>, &encode<Message>, &canonical_json<Message>};
}

const std::array entity{kind<fea::Entity>("Entity")};
const std::array node{kind<fea::FENode>("FENode")};
const std::array beam{kind<fea::FEBeam>("FEBeam")};
const std::array quad{kind<fea::FEQuad>("FEQuad")};
const std::array material{kind<fea::Material>("Material")};
const std::array view{kind<fea::View>("View")};
// Two kinds, looked up in this order.
const std::array cross_section{kind<fea::DDataCluster>("DDataCluster"),
                               kind<fea::CrossSectionGeometry>("CrossSectionGeometry")};
const std::array flow{kind<tessarin::dataflow::Flow>("Flow")};
const std::array beam_result{kind<fea::BeamResult>("BeamResult")};
const std::array beam_reinf_result{kind<fea::BeamReinforcementResult>("BeamReinforcementResult")};

}  // namespace

std::span<const RecordKind> record_kinds_of(std::string_view table) {
  if (table == "entity") return entity;
  if (table == "node") return node;
  if (table == "beam") return beam;
  if (table == "quad") return quad;
  if (table == "material") return material;
  if (table == "view") return view;
  if (table == "cross_section") return cross_section;
  if (table == "flow") return flow;
  if (table == "beam_result") return beam_result;
  if (table == "beam_reinf_result") return beam_reinf_result;
  // Any table not listed has no kinds, so its `raw` is never decoded as a record.
  return {};
}

const RecordKind* find_record_kind(std::string_view table, std::string_view name) {
  for (const RecordKind& kind : record_kinds_of(table))
    if (name == kind.name) return &kind;
  return nullptr;
}

bool has_large_rows(std::string_view table) {
  return table == "entity" || table == "material" || table == "cross_section" || table == "view" ||
         table == "flow";
}

}  // namespace feactl::dump
