// The headers that bond_codegen made from schemas/language*.bond: the C++
// shape, the schema defaults, the metadata the runtime reads, and a round
// trip through the runtime's protocols.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <type_traits>
#include <vector>

#include "language_types.h"

namespace {

using bondc_test::base::Named;
using bondc_test::lang::Box;
using bondc_test::lang::Everything;
using bondc_test::lang::Tree;

// Plain copy of one entry in a generated field list, so fields can be compared and looked up by
// id.
struct FieldInfo {
  uint16_t id;
  std::string name;
  bond::Modifier modifier;
  std::vector<std::pair<std::string, std::string>> attributes;
};

template <typename T>
std::vector<FieldInfo> fields_of() {
  // The schema's field tuple is unpacked in one call. The first fold pushes one entry per field in
  // tuple order. The second fold fills attributes, using i to keep step with those entries.
  std::vector<FieldInfo> fields;
  std::apply(
      [&](const auto&... field) {
        (fields.push_back({field.id, field.name, field.modifier, {}}), ...);
        // The comma fold evaluates left to right, so i equals the index of the field whose entry
        // was pushed at that position.
        size_t i = 0;
        ((void)[&] {
          // Each element is an immediately invoked lambda, because a fold expression takes an
          // expression and not a loop.
          for (const bond::Attribute& a : field.attributes) fields[i].attributes.emplace_back(a.name, a.value);
          ++i;
        }(), ...);
      },
      T::Schema::fields);
  return fields;
}

template <typename T>
std::vector<std::pair<std::string, std::string>> struct_attributes() {
  std::vector<std::pair<std::string, std::string>> attributes;
  // Keeps the schema's declared order, so comparisons below also check attribute order.
  for (const bond::Attribute& a : T::Schema::metadata.attributes) attributes.emplace_back(a.name, a.value);
  return attributes;
}

// Every check here is a static_assert: a wrong mapping stops the build, and at run time the test
// body only exists.
TEST(GeneratedTypes, MembersHaveTheMappedTypes) {
  static_assert(std::is_base_of_v<Named, Everything>);
  static_assert(std::is_same_v<Everything::Schema::base, Named>);
  static_assert(std::is_same_v<Named::Schema::base, bond::no_base>);
  static_assert(std::is_same_v<decltype(Everything::maybe_text), bond::maybe<std::string>>);
  static_assert(std::is_same_v<decltype(Everything::maybe_list), bond::maybe<std::vector<int32_t>>>);
  static_assert(std::is_same_v<decltype(Everything::data), bond::blob>);
  static_assert(std::is_same_v<decltype(Everything::nested), std::map<std::string, std::vector<bond::nullable<double>>>>);
  static_assert(std::is_same_v<decltype(Everything::shapes), std::set<bondc_test::base::Shape>>);
  static_assert(std::is_same_v<decltype(Everything::payload), bond::bonded<Named>>);
  static_assert(std::is_same_v<decltype(Everything::boxes), std::vector<Box<std::string>>>);
  static_assert(std::is_same_v<decltype(Everything::ids), std::vector<int64_t>>);
  static_assert(std::is_same_v<decltype(Everything::id), boost::uuids::uuid>);
  static_assert(std::is_same_v<decltype(Everything::wide), std::wstring>);
  static_assert(std::is_same_v<decltype(Everything::tree), bond::nullable<Tree>>);
  static_assert(std::is_same_v<std::underlying_type_t<bondc_test::base::Shape>, int32_t>);
  static_assert(bond::BondStruct<Box<double>>);
}

TEST(GeneratedTypes, DefaultConstructedObjectHoldsTheSchemaDefaults) {
  Everything e;
  EXPECT_EQ(e.name, "unnamed");
  // Named::shape must be qualified because Everything declares its own shape field, which hides
  // the base member.
  EXPECT_EQ(e.Named::shape, bondc_test::base::kLine);
  EXPECT_EQ(e.one, 0);
  EXPECT_TRUE(e.flag);
  EXPECT_EQ(e.i8, std::numeric_limits<int8_t>::min());
  EXPECT_EQ(e.i16, std::numeric_limits<int16_t>::min());
  EXPECT_EQ(e.i32, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(e.i64, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(e.u8, std::numeric_limits<uint8_t>::max());
  EXPECT_EQ(e.u16, std::numeric_limits<uint16_t>::max());
  EXPECT_EQ(e.u32, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(e.u64, std::numeric_limits<uint64_t>::max());
  // Exact equality: the literal must name the same value in the field's type.
  EXPECT_EQ(e.f, 0.1f);
  EXPECT_EQ(e.d, -2.5e-3);
  EXPECT_EQ(e.from_integer, 3.0);
  EXPECT_EQ(e.tiny, 1e-30f);
  EXPECT_EQ(e.last, 1e300);
  // The escapes in the schema text must reach the C++ literal unchanged.
  EXPECT_EQ(e.text, "tab\there \"quoted\" \\ caf\xC3\xA9");
  EXPECT_EQ(e.wide, L"wide \u20AC");
  // Built with a length of 3 so the NUL stays inside; a plain C string would stop at it.
  EXPECT_EQ(e.with_nul, std::string("a\0b", 3));
  EXPECT_EQ(e.shape, bondc_test::base::kArea);
  EXPECT_EQ(e.keyword, bondc_test::lang::default_);
  EXPECT_TRUE(e.maybe_text.is_nothing());
  EXPECT_TRUE(e.maybe_list.is_nothing());
  EXPECT_TRUE(e.id.is_nil());
  EXPECT_EQ(e.default_, 7);
  EXPECT_TRUE(e.class_.empty());
  EXPECT_TRUE(e.tree.empty());
  EXPECT_EQ(Tree{}.depth, -1);
  EXPECT_EQ(Box<int32_t>{}.value, 0);
  // The generated operator== compares every field, so two default objects must be equal.
  EXPECT_EQ(e, Everything{});
}

TEST(GeneratedTypes, EnumValuesFollowTheSchema) {
  using namespace bondc_test::base;
  EXPECT_EQ(kPoint, 0);
  EXPECT_EQ(kLine, 5);
  // kAfterNegative below follows the same rule: -3 plus one gives -2.
  EXPECT_EQ(kArea, 6);  // implicit: one after the previous
  EXPECT_EQ(kNegative, -3);
  EXPECT_EQ(kAfterNegative, -2);
  EXPECT_EQ(bondc_test::lang::new_, 1);
}

TEST(GeneratedTypes, MetadataCarriesNamesAndAttributes) {
  EXPECT_EQ(Everything::Schema::metadata.name, "Everything");
  EXPECT_EQ(Everything::Schema::metadata.qualified_name, "bondc_test.lang.Everything");
  EXPECT_EQ(struct_attributes<Everything>(),
            (std::vector<std::pair<std::string, std::string>>{{"Version", "2"}, {"Owner", "solver"}}));
  EXPECT_EQ(Named::Schema::metadata.qualified_name, "bondc_test.base.Named");
  EXPECT_EQ(struct_attributes<Named>(), (std::vector<std::pair<std::string, std::string>>{{"Table", "named"}}));
  EXPECT_EQ(Box<int32_t>::Schema::metadata.qualified_name, "bondc_test.lang.Box");
  EXPECT_TRUE(struct_attributes<Tree>().empty());
}

// Only Everything's own fields are listed; name and shape belong to Named and appear in its own
// list.
TEST(GeneratedTypes, FieldsAreListedByAscendingIdWithSchemaNames) {
  std::vector<FieldInfo> fields = fields_of<Everything>();
  std::vector<uint16_t> ids;
  for (const FieldInfo& field : fields) ids.push_back(field.id);
  // Ids need not be dense: the list jumps from 1 to 6 and from 24 to 255, and ends at 65535, the
  // largest id.
  const std::vector<uint16_t> expected_ids = {0,  1,  6,  7,  8,  9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,
                                              20, 21, 22, 23, 24, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
                                              65535};
  EXPECT_EQ(ids, expected_ids);
  EXPECT_EQ(fields.front().name, "flag");

  // Returns a copy. A missing id records a non-fatal failure and yields an empty entry, so the
  // checks after it still run.
  auto field = [&](uint16_t id) {
    for (const FieldInfo& f : fields) {
      if (f.id == id) return f;
    }
    ADD_FAILURE() << "no field " << id;
    return FieldInfo{};
  };
  EXPECT_EQ(field(263).name, "default");  // the member is default_, the schema name stays
  EXPECT_EQ(field(264).name, "class");
  EXPECT_EQ(field(263).modifier, bond::Modifier::Required);
  EXPECT_EQ(field(255).modifier, bond::Modifier::RequiredOptional);
  EXPECT_EQ(field(22).modifier, bond::Modifier::Optional);
  EXPECT_EQ(field(65535).attributes,
            (std::vector<std::pair<std::string, std::string>>{{"Unit", "mm"}, {"Precision", "0.1"}}));
  EXPECT_TRUE(field(0).attributes.empty());

  std::vector<FieldInfo> base_fields = fields_of<Named>();
  ASSERT_EQ(base_fields.size(), 2u);
  EXPECT_EQ(base_fields[0].modifier, bond::Modifier::Required);
  EXPECT_EQ(base_fields[0].attributes, (std::vector<std::pair<std::string, std::string>>{{"Column", "name"}}));
}

// Moves fields away from their defaults, so a round trip that drops or mangles one of them shows
// up as inequality.
Everything filled() {
  Everything e;
  e.name = "beam";
  e.Named::shape = bondc_test::base::kNegative;
  e.one = 1;
  e.flag = false;
  e.i64 = 42;
  e.u64 = 7;
  e.f = 2.5f;
  e.text = "other";
  e.wide = L"\u00e4\u20ac";
  e.shape = bondc_test::base::kAfterNegative;
  e.keyword = bondc_test::lang::plain;
  e.maybe_text = std::string();  // present though empty: distinct from nothing
  e.data = bond::blob("\x01\x02\x03", 3);
  e.nested["k"] = {bond::nullable<double>(1.5), bond::nullable<double>()};
  e.shapes = {bondc_test::base::kPoint, bondc_test::base::kArea};
  Named payload;
  payload.name = "inside";
  e.payload = bond::bonded<Named>(payload);
  e.boxed.value = 9;
  e.boxed.values = {1, 2};
  e.boxes.resize(1);
  e.boxes[0].value = "boxed";
  e.ids = {-1, 1};
  e.id.data[0] = 0xAB;
  e.id.data[15] = 0xCD;
  e.default_ = 0;
  e.class_ = "c";
  // set() makes the nullable hold a value before its depth is changed.
  e.tree.set().depth = 3;
  e.tree.value().children.resize(2);
  // Indexing the map inserts key 5.
  e.forest[5].depth = 5;
  return e;
}

// The parameter is the compact binary version, v1 or v2; writer and reader use the same one.
class RoundTrip : public ::testing::TestWithParam<uint16_t> {};

TEST_P(RoundTrip, CompactBinaryKeepsEveryField) {
  const Everything original = filled();
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, GetParam());
  bond::Serialize(original, writer);

  Everything decoded;
  bond::Deserialize(bond::CompactBinaryReader<bond::InputBuffer>(bond::InputBuffer(output.GetBuffer()), GetParam()),
                    decoded);

  EXPECT_EQ(decoded, original);
  // bonded<> keeps its payload serialized until Deserialize is called, so this checks the nested
  // struct itself.
  EXPECT_EQ(decoded.payload.Deserialize().name, "inside");
  EXPECT_FALSE(decoded.maybe_text.is_nothing());
}

INSTANTIATE_TEST_SUITE_P(Versions, RoundTrip, ::testing::Values(bond::v1, bond::v2));

TEST(GeneratedTypes, DefaultObjectEncodesToTheBareEndMarker) {
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output);
  bond::Serialize(Tree{}, writer);
  bond::blob bytes = output.GetBuffer();
  // Every field of a default Tree equals its default and is left out, so exactly one byte must
  // remain.
  ASSERT_EQ(bytes.size(), 1u);
}

}  // namespace
