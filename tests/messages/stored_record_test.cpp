// Byte-exact Compact Binary encodings of model records. Stored records are
// read back by other programs, so the expected bytes below are worked out
// from the format by hand, field header by field header, never taken from
// the encoder.
//
// Field header: (id << 5) | type for ids 0..5, then 0xC0 | type and the id
// byte for ids 6..255. Types: 0x01 base end, 0x08 double, 0x09 string,
// 0x0A struct, 0x0B list, 0x10 int32. 0x00 ends a struct.
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec.h"
#include "dataflow_types.h"
#include "geometry_types.h"
#include "model_fea_types.h"
#include "tessarin_types.h"

namespace messages_test {
namespace {

namespace fea = tessarin::model::fea;
namespace geometry = tessarin::model::geometry;

const Bytes kZero = {0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kOne = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
const Bytes kOneAndHalf = {0, 0, 0, 0, 0, 0, 0xf8, 0x3f};
const Bytes kMinusTwo = {0, 0, 0, 0, 0, 0, 0, 0xc0};

struct DefaultCase {
  std::string type;
  Bytes expected;
  std::function<Bytes()> encode_default;
  std::function<bool(const Bytes&)> decodes_to_default;
};

template <typename T>
DefaultCase Default(Bytes expected) {
  return {T::Schema::metadata.qualified_name, std::move(expected),
          [] { return EncodeCompact(T{}); },
          [](const Bytes& bytes) { return DecodeCompact<T>(bytes) == T{}; }};
}

// Fields at their defaults are left out, so a default record is its struct
// fields (always written) and end markers; it starts with no header.
TEST(DefaultRecord, EncodesOnlyStructFieldsAndEndMarkersAndReadsBack) {
  const std::vector<DefaultCase> cases = {
      Default<tessarin::Variant>({0x00}),
      Default<fea::Support>({0x00}),
      Default<fea::StructuralArea>({0x00}),
      Default<fea::Entity>({0x00}),
      Default<fea::LogEntry>({0x00}),
      Default<fea::ClearProjectRequest>({0x00}),
      Default<geometry::Loop>({0x00}),
      // Derived: empty base part, base end, empty own part, end.
      Default<fea::NodeResult>({0x01, 0x00}),
      Default<fea::BeamReinforcementResult>({0x01, 0x00}),
      Default<fea::CountReply>({0x01, 0x00}),
      // Only `extprops` (id 12, an empty struct).
      Default<fea::Material>({0xca, 0x0c, 0x00, 0x00}),
      Default<fea::FENode>({0x2a, 0x00, 0x00}),
      // Camera (id 3) with its two point fields; `id` -1 is the default.
      Default<fea::View>({0x6a, 0x2a, 0x00, 0x4a, 0x00, 0x00, 0x00}),
      Default<geometry::Line>({0x01, 0x0a, 0x00, 0x2a, 0x00, 0x00}),
      Default<tessarin::dataflow::Flow>({0x0a, 0x00, 0x2a, 0x00, 0x00}),
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.encode_default(), c.expected);
    EXPECT_TRUE(c.decodes_to_default(c.expected));
  }
}

// A record that holds nothing but the end marker reads as the schema
// defaults, not as zeros.
TEST(DefaultRecord, AbsentFieldsReadAsSchemaDefaults) {
  const Bytes empty = {0x00};

  const auto material = DecodeCompact<fea::Material>(empty);
  EXPECT_EQ(material.id, -1);
  EXPECT_EQ(material.fam, fea::kIndefinite);
  EXPECT_TRUE(material.mue.is_nothing());

  const auto support = DecodeCompact<fea::Support>(empty);
  EXPECT_EQ(support.id, fea::kSupport_X);
  EXPECT_EQ(support.kind, fea::kSupport_Fixed);
  EXPECT_EQ(support.ref_cs, fea::kSupport_Local);
  EXPECT_FALSE(support.elastic.hasvalue());

  EXPECT_DOUBLE_EQ(DecodeCompact<fea::StructuralArea>(empty).thickness, 0.2);

  const auto loop = DecodeCompact<geometry::Loop>(empty);
  EXPECT_EQ(loop.kind, geometry::kOuterLoop);
  EXPECT_TRUE(loop.curves.empty());

  const auto entry = DecodeCompact<fea::LogEntry>(empty);
  EXPECT_EQ(entry.level, fea::L_INFO);
  EXPECT_TRUE(entry.text.empty());

  const auto clear = DecodeCompact<fea::ClearProjectRequest>(empty);
  EXPECT_TRUE(clear.reset_schema);
  EXPECT_FALSE(clear.clear_structure || clear.clear_finite_elements || clear.clear_results ||
               clear.clear_access_infos);
}

TEST(MaybeField, ReadingNothingFails) {
  const fea::Material material;
  try {
    (void)material.mue.value();
    FAIL() << "no exception";
  } catch (const bond::CoreException& e) {
    EXPECT_STREQ(e.what(), "Field value is 'nothing'");
  }
}

// A maybe that holds its type's zero is written; absent and 0.0 must stay
// distinguishable after a round trip through the database.
TEST(MaybeField, ZeroIsWrittenAbsentIsNot) {
  fea::Material material;
  material.mue = 0.0;
  EXPECT_EQ(EncodeCompact(material), Join({{0xc8, 0x08}, kZero, {0xca, 0x0c, 0x00, 0x00}}));
  EXPECT_EQ(DecodeCompact<fea::Material>(EncodeCompact(material)).mue, bond::maybe<double>(0.0));

  fea::BeamReinforcementResult result;
  result.element = 7;
  const Bytes base = {0x10, 0x0e, 0x01};  // element 7 (zigzag 14), base end
  EXPECT_EQ(EncodeCompact(result), Join({base, {0x00}}));
  EXPECT_TRUE(DecodeCompact<fea::BeamReinforcementResult>(Join({base, {0x00}}))
                  .shift_rule_offset.is_nothing());

  result.shift_rule_offset = 0.0;
  const Bytes with_offset = Join({base, {0xc8, 0x08}, kZero, {0x00}});
  EXPECT_EQ(EncodeCompact(result), with_offset);
  EXPECT_EQ(DecodeCompact<fea::BeamReinforcementResult>(with_offset), result);
}

// Values equal to a non-zero schema default are omitted, and zero, which
// then differs from the default, is written.
TEST(ExplicitDefault, ZeroIsWrittenWhereTheDefaultIsNotZero) {
  fea::StructuralArea area;
  EXPECT_EQ(EncodeCompact(area), Bytes{0x00});
  area.thickness = 0.0;
  const Bytes zero_thickness = Join({{0x28}, kZero, {0x00}});
  EXPECT_EQ(EncodeCompact(area), zero_thickness);
  EXPECT_EQ(DecodeCompact<fea::StructuralArea>(zero_thickness).thickness, 0.0);

  fea::Support free;
  free.kind = fea::kSupport_Free;
  EXPECT_EQ(EncodeCompact(free), (Bytes{0x30, 0x00, 0x00}));
  EXPECT_EQ(DecodeCompact<fea::Support>({0x30, 0x00, 0x00}).kind, fea::kSupport_Free);
}

TEST(DerivedRecord, LineWritesItsBaseFirst) {
  geometry::Line line;
  line.from.x = 1.0;
  line.to.z = -2.0;
  const Bytes expected = Join({{0x01},              // Curve: kind kLine omitted, base end
                               {0x0a, 0x08}, kOne,  // from {x}
                               {0x00},              //
                               {0x2a, 0x48}, kMinusTwo,  // to {z}
                               {0x00, 0x00}});
  EXPECT_EQ(EncodeCompact(line), expected);
  EXPECT_EQ(DecodeCompact<geometry::Line>(expected), line);

  geometry::Polygon polygon;
  polygon.kind = geometry::kPolygon;
  polygon.points.push_back({1.0, 0.0, 0.0});
  const Bytes polygon_bytes = Join({{0x10, 0x06, 0x01},       // kind 3 (zigzag 6), base end
                                    {0x0b, 0x0a, 0x01, 0x08},  // points: one struct {x}
                                    kOne,
                                    {0x00, 0x00}});
  EXPECT_EQ(EncodeCompact(polygon), polygon_bytes);
  EXPECT_EQ(DecodeCompact<geometry::Polygon>(polygon_bytes), polygon);
}

TEST(DerivedRecord, CountReplyCarriesItsErrorInTheBase) {
  fea::CountReply reply;
  reply.error = "Query failed";
  const Bytes text(reply.error.begin(), reply.error.end());
  const Bytes expected = Join({{0x09, 0x0c}, text, {0x01, 0x00}});
  EXPECT_EQ(EncodeCompact(reply), expected);

  const auto decoded = DecodeCompact<fea::CountReply>(expected);
  EXPECT_EQ(decoded.error, "Query failed");
  EXPECT_EQ(decoded.count, 0u);

  // Simple JSON flattens the base into the same object, base first.
  const std::string json = EncodeJson(reply);
  ASSERT_NE(json.find("\"error\""), std::string::npos) << json;
  EXPECT_LT(json.find("\"error\""), json.find("\"count\"")) << json;
  EXPECT_EQ(DecodeJson<fea::CountReply>(json), reply);
}

TEST(NullableField, VariantWithOnlyADoubleKeepsTheOthersNull) {
  tessarin::Variant variant;
  variant.value_double = 1.5;
  // value_double (id 1): list of double, one element.
  const Bytes v1 = Join({{0x2b, 0x08, 0x01}, kOneAndHalf, {0x00}});
  // v2: the count rides in the element type byte, the struct has a length.
  const Bytes v2 = Join({{0x0b, 0x2b, 0x48}, kOneAndHalf, {0x00}});
  EXPECT_EQ(EncodeCompact(variant, bond::v1), v1);
  EXPECT_EQ(EncodeCompact(variant, bond::v2), v2);
  for (const auto& [bytes, version] : {std::pair{v1, bond::v1}, std::pair{v2, bond::v2}}) {
    const auto decoded = DecodeCompact<tessarin::Variant>(bytes, version);
    EXPECT_EQ(decoded.value_double, bond::nullable<double>(1.5));
    EXPECT_FALSE(decoded.value_int32.hasvalue());
    EXPECT_FALSE(decoded.value_string.hasvalue());
    EXPECT_FALSE(decoded.value_blob.hasvalue());
    EXPECT_FALSE(decoded.bool_.hasvalue());
  }
}

// In v2 every struct, nested ones included, carries its length; the base
// part inside a derived struct does not.
TEST(CompactBinaryV2, NestedStructsCarryLengthsBasePartsDoNot) {
  const Bytes expected = {0x08, 0x01, 0x0a, 0x01, 0x00, 0x2a, 0x01, 0x00, 0x00};
  EXPECT_EQ(EncodeCompact(geometry::Line{}, bond::v2), expected);
  EXPECT_EQ(DecodeCompact<geometry::Line>(expected, bond::v2), geometry::Line{});
}

TEST(MapField, EntityPropertyWithOnlyATextReadsBackAlone) {
  fea::Entity entity;
  entity.properties["name"].value_string = std::string("beam");
  const auto decoded = DecodeCompact<fea::Entity>(EncodeCompact(entity));
  ASSERT_EQ(decoded.properties.size(), 1u);
  const tessarin::Variant& value = decoded.properties.at("name");
  EXPECT_EQ(value.value_string, bond::nullable<std::string>("beam"));
  EXPECT_FALSE(value.value_int32.hasvalue() || value.value_double.hasvalue() ||
               value.value_blob.hasvalue() || value.bool_.hasvalue());
}

}  // namespace
}  // namespace messages_test
