/*
 * Copies Bond records into their protobuf twins field by field, so both codecs encode the same
 * values. The FENode overload copies the number and position. The Entity overload copies the
 * structural line's member ends and curves, then the guid, type, number and property map. Shapes
 * without a protobuf counterpart here (point or area entities, arcs, NURBS) raise logic_error
 * instead of being dropped.
 */
#include "protobuf_mirror.h"

#include <stdexcept>

namespace fea_bench {
namespace {

namespace geo = tessarin::model::geometry;
namespace fea = tessarin::model::fea;

// Serves any source with x, y and z members and any message with the matching setters.
template <typename Message, typename Xyz>
void copy_xyz(const Xyz& from, Message* to) {
  to->set_x(from.x);
  to->set_y(from.y);
  to->set_z(from.z);
}

void copy_beam_end(const fea::BeamEnd& from, BeamEnd* to) {
  to->set_profile(from.profile);
  copy_xyz(from.excentricity, to->mutable_excentricity());
}

void copy_curve(const geo::AnyCurve& from, AnyCurve* to) {
  // The sample lines hold straight pieces only; anything else would be
  // silently dropped here and make the two codecs' work differ.
  if (from.arc.hasvalue() || from.nurbs.hasvalue()) throw std::logic_error("only lines are mirrored");
  if (!from.line.hasvalue()) return;
  const geo::Line& line = from.line.value();
  Line* mirrored = to->mutable_line();
  // The kind is cast by number, so the protobuf enum must number its values as the Bond enum does.
  mirrored->set_kind(CurveKind(line.kind));
  copy_xyz(line.from, mirrored->mutable_from());
  copy_xyz(line.to, mirrored->mutable_to());
}

void copy_variant(const tessarin::Variant& from, Variant* to) {
  // Only the optionals present in the Bond value are set; an absent one stays absent in the twin.
  if (from.value_int32.hasvalue()) to->set_value_int32(from.value_int32.value());
  if (from.value_double.hasvalue()) to->set_value_double(from.value_double.value());
  if (from.value_string.hasvalue()) to->set_value_string(from.value_string.value());
  if (from.value_blob.hasvalue())
    to->set_value_blob(from.value_blob.value().content(), from.value_blob.value().size());
  if (from.bool_.hasvalue()) to->set_bool_(from.bool_.value());
}

}  // namespace

FENode to_protobuf(const fea::FENode& node) {
  FENode mirrored;
  mirrored.set_number(node.number);
  copy_xyz(node.position, mirrored.mutable_position());
  return mirrored;
}

Entity to_protobuf(const fea::Entity& entity) {
  if (entity.spt.hasvalue() || entity.sar.hasvalue()) throw std::logic_error("only lines are mirrored");
  Entity mirrored;
  if (entity.sln.hasvalue()) {
    const fea::StructuralLine& line = entity.sln.value();
    StructuralLine* to = mirrored.mutable_sln();
    if (line.member.hasvalue()) {
      copy_beam_end(line.member.value().start, to->mutable_member()->mutable_start());
      copy_beam_end(line.member.value().end, to->mutable_member()->mutable_end());
    }
    // add_geometry appends a message for every curve, even one without a line. So the twin always
    // has as many curves as the Bond record.
    for (const geo::AnyCurve& curve : line.geometry) copy_curve(curve, to->add_geometry());
  }
  mirrored.set_guid(entity.guid);
  mirrored.set_type(entity.type);
  mirrored.set_no(entity.no);
  for (const auto& [key, value] : entity.properties)
    copy_variant(value, &(*mirrored.mutable_properties())[key]);
  return mirrored;
}

}  // namespace fea_bench
