// Structs written by hand the way the schema compiler emits them.
#pragma once

#include <bond/core/bond.h>

namespace bond_test {

enum Color : int32_t { kRed = 0, kGreen = 1, kBlue = -3 };

// Each struct pairs a defaulted operator== with a nested Schema that gives its base (bond::no_base
// when none), its short and qualified names, and a tuple of Field entries binding a numeric id to
// a member pointer and a name.
struct Empty {
  bool operator==(const Empty&) const = default;
  struct Schema;
};
struct Empty::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Empty", "bond_test.Empty", {}};
  // An empty tuple: the struct has no fields.
  static constexpr auto fields = std::make_tuple();
};

struct Inner {
  int32_t a = 0;
  std::string s;
  bool operator==(const Inner&) const = default;
  struct Schema;
};
struct Inner::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Inner", "bond_test.Inner", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Inner::a>{"a"},
                                                 bond::Field<1, &Inner::s>{"s"});
};

// One field of every scalar kind, several with non-zero defaults.
struct Scalars {
  bool b = false;
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  // u32, i32, d, s and color start away from zero, so tests can see whether a reader left a field
  // at its default or overwrote it.
  uint32_t u32 = 7;
  uint64_t u64 = 0;
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = -1;
  int64_t i64 = 0;
  float f = 0;
  double d = 1.5;
  std::string s = "abc";
  // A wide string, for checking characters that need surrogate pairs or cannot be encoded.
  std::wstring w;
  Color color = kGreen;
  bool operator==(const Scalars&) const = default;
  struct Schema;
};
struct Scalars::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Scalars", "bond_test.Scalars", {}};
  // Ids 0 to 13 follow the declaration order.
  static constexpr auto fields = std::make_tuple(
      bond::Field<0, &Scalars::b>{"b"}, bond::Field<1, &Scalars::u8>{"u8"},
      bond::Field<2, &Scalars::u16>{"u16"}, bond::Field<3, &Scalars::u32>{"u32"},
      bond::Field<4, &Scalars::u64>{"u64"}, bond::Field<5, &Scalars::i8>{"i8"},
      bond::Field<6, &Scalars::i16>{"i16"}, bond::Field<7, &Scalars::i32>{"i32"},
      bond::Field<8, &Scalars::i64>{"i64"}, bond::Field<9, &Scalars::f>{"f"},
      bond::Field<10, &Scalars::d>{"d"}, bond::Field<11, &Scalars::s>{"s"},
      bond::Field<12, &Scalars::w>{"w"}, bond::Field<13, &Scalars::color>{"color"});
};

// One member per container kind, plus nullables and a blob, so each JSON layout can be checked in
// one struct.
struct Containers {
  std::vector<int32_t> ints;
  std::vector<std::string> strings;
  std::set<int32_t> set;
  std::map<std::string, double> map;
  // Written as [value] when set and null when empty.
  bond::nullable<int32_t> opt_int;
  bond::nullable<Inner> opt_inner;
  // Raw bytes, written to JSON as a list of signed byte values.
  bond::blob data;
  std::vector<std::vector<int64_t>> nested;
  std::vector<Inner> inners;
  std::vector<double> doubles;
  std::vector<bool> flags;
  bool operator==(const Containers&) const = default;
  struct Schema;
};
struct Containers::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Containers", "bond_test.Containers", {}};
  static constexpr auto fields = std::make_tuple(
      bond::Field<0, &Containers::ints>{"ints"}, bond::Field<1, &Containers::strings>{"strings"},
      bond::Field<2, &Containers::set>{"set"}, bond::Field<3, &Containers::map>{"map"},
      bond::Field<4, &Containers::opt_int>{"opt_int"},
      bond::Field<5, &Containers::opt_inner>{"opt_inner"},
      bond::Field<6, &Containers::data>{"data"}, bond::Field<7, &Containers::nested>{"nested"},
      bond::Field<8, &Containers::inners>{"inners"},
      bond::Field<9, &Containers::doubles>{"doubles"},
      bond::Field<10, &Containers::flags>{"flags"});
};

// Base, Derived and MoreDerived form three levels; each Schema names its parent as base and lists
// only its own members.
struct Base {
  int32_t id = 0;
  bool operator==(const Base&) const = default;
  struct Schema;
};
struct Base::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Base", "bond_test.Base", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Base::id>{"id"});
};

struct Derived : Base {
  std::string name;
  bool operator==(const Derived&) const = default;
  struct Schema;
};
struct Derived::Schema {
  using base = Base;
  static constexpr bond::StructMetadata metadata{"Derived", "bond_test.Derived", {}};
  // name reuses id 0, since ids only need to be unique within one level.
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Derived::name>{"name"});
};

struct MoreDerived : Derived {
  double weight = 0;
  bool operator==(const MoreDerived&) const = default;
  struct Schema;
};
struct MoreDerived::Schema {
  using base = Derived;
  static constexpr bond::StructMetadata metadata{"MoreDerived", "bond_test.MoreDerived", {}};
  // weight also reuses id 0 within its own level.
  static constexpr auto fields = std::make_tuple(bond::Field<0, &MoreDerived::weight>{"weight"});
};

// Field ids at the edges of the three header forms.
struct WideIds {
  int32_t f5 = 0;
  int32_t f6 = 0;
  int32_t f255 = 0;
  int32_t f256 = 0;
  int32_t f65535 = 0;
  bool operator==(const WideIds&) const = default;
  struct Schema;
};
struct WideIds::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"WideIds", "bond_test.WideIds", {}};
  static constexpr auto fields = std::make_tuple(
      bond::Field<5, &WideIds::f5>{"f5"}, bond::Field<6, &WideIds::f6>{"f6"},
      bond::Field<255, &WideIds::f255>{"f255"}, bond::Field<256, &WideIds::f256>{"f256"},
      bond::Field<65535, &WideIds::f65535>{"f65535"});
};

struct Optionals {
  // maybe tells nothing apart from 0.0, and JSON omits the field while it holds nothing.
  bond::maybe<double> offset;
  int32_t required = 0;
  int32_t required_optional = 0;
  bond::nullable<boost::uuids::uuid> flow_id;
  bool operator==(const Optionals&) const = default;
  struct Schema;
};
struct Optionals::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Optionals", "bond_test.Optionals", {}};
  static constexpr auto fields = std::make_tuple(
      bond::Field<0, &Optionals::offset>{"offset"},
      bond::Field<1, &Optionals::required, bond::Modifier::Required>{"required"},
      bond::Field<2, &Optionals::required_optional, bond::Modifier::RequiredOptional>{
          "required_optional"},
      bond::Field<3, &Optionals::flow_id>{"flow_id"});
};

struct WithUuid {
  // Value-initialized so all 16 bytes start at zero, which the UUID tests rely on.
  boost::uuids::uuid id{};
  int32_t after = 0;
  bool operator==(const WithUuid&) const = default;
  struct Schema;
};
struct WithUuid::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"WithUuid", "bond_test.WithUuid", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &WithUuid::id>{"id"},
                                                 bond::Field<1, &WithUuid::after>{"after"});
};

struct Renamed {
  int32_t value = 0;
  bool operator==(const Renamed&) const = default;
  struct Schema;
};
struct Renamed::Schema {
  using base = bond::no_base;
  // A static attribute array passed to the Field; JsonName "Value" is the name the JSON writer and
  // reader use.
  static constexpr bond::Attribute value_attributes[] = {{"JsonName", "Value"}};
  static constexpr bond::StructMetadata metadata{"Renamed", "bond_test.Renamed", {}};
  static constexpr auto fields =
      std::make_tuple(bond::Field<0, &Renamed::value>{"value", value_attributes});
};

template <typename T>
struct Batch {
  std::vector<T> items;
  bool operator==(const Batch&) const = default;
  struct Schema;
};
template <typename T>
struct Batch<T>::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Batch", "bond_test.Batch", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Batch<T>::items>{"items"});
};

struct Envelope {
  int32_t kind = 0;
  // Holds a Derived that may arrive as bytes of a more derived type, which are kept and passed on.
  bond::bonded<Derived> payload;
  bool operator==(const Envelope&) const = default;
  struct Schema;
};
struct Envelope::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Envelope", "bond_test.Envelope", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Envelope::kind>{"kind"},
                                                 bond::Field<1, &Envelope::payload>{"payload"});
};

struct Parcel {
  bond::bonded<Containers> contents;
  bool operator==(const Parcel&) const = default;
  struct Schema;
};
struct Parcel::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Parcel", "bond_test.Parcel", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Parcel::contents>{"contents"});
};

// Nests itself through an owning nullable, to build arbitrarily deep input.
struct Node {
  int32_t value = 0;
  // Node holds a nullable of itself, so each level of nesting adds one Node.
  bond::nullable<Node> next;
  bool operator==(const Node&) const = default;
  struct Schema;
};
struct Node::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Node", "bond_test.Node", {}};
  static constexpr auto fields = std::make_tuple(bond::Field<0, &Node::value>{"value"},
                                                 bond::Field<1, &Node::next>{"next"});
};

}  // namespace bond_test
