// Enums that share constant names (schemas/scoped_enums.bond): each default
// is the constant of its own field's enum, and the constants stay reachable
// as generated code has always offered them.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "scoped_enums_types.h"

namespace {

using namespace bondc_test::enums;

std::vector<uint8_t> encode(const Orchard& orchard) {
  bond::blob bytes = bond::to_compact_binary(orchard);
  return {bytes.begin(), bytes.end()};
}

TEST(ScopedEnums, EachDefaultIsTheConstantOfItsFieldsEnum) {
  static_assert(Fruit::Plum == 5 && Tree::Plum == 1 && Tree::Apple == -7);
  const Orchard defaults;
  EXPECT_EQ(defaults.fruit, Fruit::Plum);
  EXPECT_EQ(defaults.tree, Tree::Plum);
  EXPECT_EQ(defaults.other, Tree::Apple);
}

TEST(ScopedEnums, FieldsAreLeftOutAtTheirOwnDefaultOnly) {
  Orchard oaks;
  oaks.other = Tree::Oak;
  Orchard apart;  // each field holds the value of the other enum's constant of its default's name
  apart.fruit = Fruit(Tree::Plum);
  apart.tree = Tree(Fruit::Plum);
  struct Case {
    const char* what;
    Orchard orchard;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"defaults", Orchard{}, {0x00}},
      {"one field off its default", oaks, {0x50, 0x00, 0x00}},
      {"the other enum's values", apart, {0x10, 0x02, 0x30, 0x0A, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.orchard), c.bytes) << c.what;
    EXPECT_EQ(bond::from_compact_binary<Orchard>(c.bytes), c.orchard) << c.what;
  }
}

TEST(ScopedEnums, TypesAndUniqueConstantsAreNamedThroughTheNamespace) {
  static_assert(std::is_enum_v<bondc_test::enums::Fruit> && std::is_enum_v<bondc_test::enums::Tree>);
  EXPECT_EQ(bondc_test::enums::Pear, Fruit::Pear);
  EXPECT_EQ(bondc_test::enums::Oak, Tree::Oak);
}

}  // namespace
