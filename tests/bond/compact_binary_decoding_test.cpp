// Decoding: order, defaults, promotions, mismatches, unknown fields and
// struct hierarchies of different depth.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

TEST(CompactBinaryDecoding, RoundTripsEveryTypeInBothVersions) {
  Scalars s;
  s.b = true;
  s.u64 = UINT64_MAX;
  s.i64 = INT64_MIN;
  s.f = -2.5f;
  s.s = "text";
  s.w = L"w\U0001F600\xD800x";  // a lone surrogate survives the round trip
  s.color = kBlue;
  Containers c;
  c.ints = {1, -2};
  c.strings = {"a", ""};
  c.set = {3, 1};
  c.map = {{"x", 1.5}};
  c.opt_inner.set().s = "inner";
  c.data = bond::blob("\x00\x80", 2);
  c.nested = {{}, {1, 2}};
  c.inners = std::vector<Inner>(8, Inner{4, "i"});
  c.doubles = {0.5, -0.0};
  c.flags = {true, false, true};
  MoreDerived m;
  m.id = 3;
  m.name = "m";
  m.weight = 2.0;
  for (uint16_t version : {bond::v1, bond::v2}) {
    EXPECT_EQ(decode<Scalars>(encode(s, version), version), s);
    EXPECT_EQ(decode<Containers>(encode(c, version), version), c);
    EXPECT_EQ(decode<MoreDerived>(encode(m, version), version), m);
  }
}

TEST(CompactBinaryDecoding, FieldsInAnyOrderAndAbsentFieldsKeepValues) {
  Inner inner;
  decode_into(bytes({0x29, 0x01, 'z', 0x10, 0x04, 0x00}), inner);
  EXPECT_EQ(inner, (Inner{2, "z"}));

  Scalars preset;
  preset.i32 = 42;
  decode_into(bytes({0x00}), preset);
  EXPECT_EQ(preset.i32, 42);
}

TEST(CompactBinaryDecoding, PromotionsAndMismatches) {
  // Each record holds one field of Scalars with some wire type, then u8 = 9
  // to show that the stream stays in step after a skipped field.
  struct Case {
    const char* what;
    Bytes field;
    std::function<bool(const Scalars&)> check;
  };
  const Scalars defaults;
  const Case cases[] = {
      {"int32 into int64", bytes({0xD0, 0x08, 0x03}), [](auto& s) { return s.i64 == -2; }},
      {"int8 into int32", bytes({0xCE, 0x07, 0xFE}), [](auto& s) { return s.i32 == -2; }},
      {"int8 into enum", bytes({0xCE, 0x0D, 0x02}), [](auto& s) { return s.color == 2; }},
      {"uint8 into uint64", bytes({0x83, 0xC8}), [](auto& s) { return s.u64 == 200; }},
      {"uint16 into uint32", bytes({0x64, 0xAC, 0x02}), [](auto& s) { return s.u32 == 300; }},
      {"float into double", bytes({0xC7, 0x0A, 0x00, 0x00, 0x20, 0x40}),
       [](auto& s) { return s.d == 2.5; }},
      {"int64 into int32 is skipped", bytes({0xD1, 0x07, 0x04}),
       [&](auto& s) { return s.i32 == defaults.i32; }},
      {"int32 into uint32 is skipped", bytes({0x70, 0x04}),
       [&](auto& s) { return s.u32 == defaults.u32; }},
      {"uint8 into int16 is skipped", bytes({0xC3, 0x06, 0x05}),
       [&](auto& s) { return s.i16 == 0; }},
      {"double into float is skipped", bytes({0xC8, 0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
       [&](auto& s) { return s.f == 0; }},
      {"wstring into string is skipped", bytes({0xD2, 0x0B, 0x01, 'a', 0}),
       [&](auto& s) { return s.s == "abc"; }},
      {"uint8 into bool is skipped", bytes({0x03, 0x01}), [&](auto& s) { return !s.b; }},
      {"struct into int32 is skipped", bytes({0xCA, 0x07, 0x10, 0x02, 0x01, 0x00}),
       [&](auto& s) { return s.i32 == defaults.i32; }},
  };
  for (const auto& c : cases) {
    Scalars s = decode<Scalars>(concat({c.field, bytes({0x23, 0x09, 0x00})}));
    EXPECT_TRUE(c.check(s)) << c.what;
    EXPECT_EQ(s.u8, 9) << c.what;
  }
}

// Numbers written with their field's own type take a shorter road than
// promoted ones, and varints of one byte a shorter one than longer varints;
// the values read must not depend on the road. The byte counts sit on both
// sides of each varint length.
TEST(CompactBinaryDecoding, NumbersOfEveryVarintLengthReadBack) {
  const int64_t signed_values[] = {0, 1, -1, 63, -64, 64, -65, 127, 128, 8191, -8192, 8192,
                                   INT32_MAX, INT32_MIN};
  const uint64_t unsigned_values[] = {0, 1, 127, 128, 16383, 16384, UINT16_MAX};
  for (int64_t value : signed_values) {
    Scalars s;
    s.i32 = int32_t(value);
    s.i64 = value * 3;
    s.i16 = int16_t(value);
    s.color = Color(value);
    s.d = double(value) / 7;
    for (uint16_t version : {bond::v1, bond::v2})
      EXPECT_EQ(decode<Scalars>(encode(s, version), version), s) << value << " v" << version;
  }
  for (uint64_t value : unsigned_values) {
    Scalars s;
    s.u16 = uint16_t(value);
    s.u32 = uint32_t(value) * 65537u;
    s.u64 = value << 40;
    EXPECT_EQ(decode<Scalars>(encode(s)), s) << value;
  }
  // The same value as a promoted wire type: int16 into int32 and uint16 into
  // uint32, one and two bytes long.
  EXPECT_EQ(decode<Scalars>(bytes({0xCF, 0x07, 0x7F, 0x00})).i32, -64);
  EXPECT_EQ(decode<Scalars>(bytes({0xCF, 0x07, 0x80, 0x01, 0x00})).i32, 64);
  EXPECT_EQ(decode<Scalars>(bytes({0x64, 0x7F, 0x00})).u32, 127u);
  EXPECT_EQ(decode<Scalars>(bytes({0x64, 0x80, 0x01, 0x00})).u32, 128u);
}

TEST(CompactBinaryDecoding, ContainerElementsFollowTheSameRules) {
  // nested is list<list<int64>>: int32 elements are promoted.
  Containers promoted = decode<Containers>(bytes({0xCB, 0x07, 0x0B, 0x01, 0x10, 0x02, 0x02, 0x03, 0x00}));
  EXPECT_EQ(promoted.nested, (std::vector<std::vector<int64_t>>{{1, -2}}));

  // ints is list<int32>: string elements are read and dropped, the rest of
  // the record still decodes.
  Containers preset;
  preset.ints = {7};
  decode_into(bytes({0x0B, 0x09, 0x02, 0x01, 'a', 0x00, 0x2B, 0x09, 0x01, 0x01, 'b', 0x00}), preset);
  EXPECT_EQ(preset.ints, std::vector<int32_t>{7});
  EXPECT_EQ(preset.strings, std::vector<std::string>{"b"});

  // Keys out of order and repeated: the last value of a key wins.
  Containers unordered = decode<Containers>(bytes({0x6D, 0x09, 0x08, 0x03,
                                                   0x01, 'b', 0, 0, 0, 0, 0, 0, 0x00, 0x40,
                                                   0x01, 'a', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                                   0x01, 'b', 0, 0, 0, 0, 0, 0, 0x08, 0x40, 0x00}));
  EXPECT_EQ(unordered.map, (std::map<std::string, double>{{"a", 1.0}, {"b", 3.0}}));

  // A map whose value type does not match is skipped whole.
  Containers map = decode<Containers>(bytes({0x6D, 0x09, 0x10, 0x01, 0x01, 'k', 0x02, 0x00}));
  EXPECT_TRUE(map.map.empty());
}

TEST(CompactBinaryDecoding, UnknownFieldsAreSkippedAtAnyDepth) {
  // Inner's reader meets: id 7 map<string, list<struct>>, id 9 a struct with
  // a base part and a nested list of lists, id 300 a wstring, then a = 5.
  Bytes v1_record = bytes({
      0xCD, 0x07, 0x09, 0x0B, 0x01, 0x01, 'k', 0x0A, 0x02,  // map, one entry: list of 2 structs
      0x10, 0x02, 0x00,                                     //   {0: 1}
      0x10, 0x08, 0x01, 0x29, 0x01, 'x', 0x00,              //   base {0: 4}, derived {1: "x"}
      0xCA, 0x09,                                           // id 9 struct:
      0x0B, 0x0B, 0x01, 0x06, 0x02, 0x01, 0x02,             //   base {0: [[1, 2]]}
      0x01,                                                 //   end of base part
      0x92, 0x01, 0x41, 0x00,                               //   {4: L"A"}
      0x00,                                                 //   end
      0xF2, 0x2C, 0x01, 0x01, 'q', 0x00,                    // id 300 wstring "q"
      0x10, 0x0A,                                           // a = 5
      0x00});
  EXPECT_EQ(decode<Inner>(v1_record).a, 5);

  // The same from whole records: every Containers field is unknown to Empty.
  Containers rich;
  rich.ints = {1};
  rich.map = {{"m", 1}};
  rich.inners = {Inner{1, "a"}, Inner{2, "b"}};
  rich.nested = {{1}, {}};
  rich.opt_inner.set();
  Batch<Containers> batch{{rich, rich, Containers{}}};
  for (uint16_t version : {bond::v1, bond::v2})
    EXPECT_EQ(decode<Batch<Empty>>(encode(batch, version), version).items.size(), 3u);
}

TEST(CompactBinaryDecoding, HierarchiesOfDifferentDepth) {
  MoreDerived more;
  more.id = 1;
  more.name = "n";
  more.weight = 2;
  Derived fewer;
  fewer.id = 3;
  fewer.name = "f";
  for (uint16_t version : {bond::v1, bond::v2}) {
    // Writer deeper than reader: the extra level is skipped.
    Derived as_derived = decode<Derived>(encode(more, version), version);
    EXPECT_EQ(as_derived.id, 1);
    EXPECT_EQ(as_derived.name, "n");
    EXPECT_EQ(decode<Base>(encode(more, version), version).id, 1);
    Batch<Base> bases = decode<Batch<Base>>(encode(Batch<MoreDerived>{{more, more}}, version), version);
    EXPECT_EQ(bases.items, (std::vector<Base>(2, Base{1})));

    // Writer shallower than reader: the missing level keeps its values.
    MoreDerived target;
    target.weight = 9;
    decode_into(encode(fewer, version), target, version);
    EXPECT_EQ(target.id, 3);
    EXPECT_EQ(target.name, "f");
    EXPECT_EQ(target.weight, 9);
  }
}

TEST(CompactBinaryDecoding, MaybeAbsentDiffersFromZero) {
  Optionals absent = decode<Optionals>(encode(Optionals{}));
  EXPECT_TRUE(absent.offset.is_nothing());
  Optionals zero;
  zero.offset = 0.0;
  Optionals read = decode<Optionals>(encode(zero));
  ASSERT_FALSE(read.offset.is_nothing());
  EXPECT_EQ(read.offset.value(), 0.0);
}

TEST(CompactBinaryDecoding, NullableKeepsTheFirstOfSeveralElements) {
  Containers c = decode<Containers>(bytes({0x8B, 0x10, 0x02, 0x02, 0x04, 0x0B, 0x10, 0x01, 0x06, 0x00}));
  EXPECT_EQ(c.opt_int.value(), 1);
  EXPECT_EQ(c.ints, std::vector<int32_t>{3});
}

TEST(CompactBinaryDecoding, UuidRules) {
  auto uuid_record = [](int element_type, int count, int after) {
    Bytes record = bytes({0x0B, element_type, count});
    for (int i = 0; i < count; ++i) record.push_back(uint8_t(element_type == 0x10 ? 2 * i : i));
    return concat({record, bytes({0x30, after, 0x00})});
  };
  WithUuid good = decode<WithUuid>(uuid_record(0x03, 16, 0x0A));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(good.id.data[i], i);
  EXPECT_EQ(good.after, 5);

  for (int count : {15, 17}) {
    try {
      decode<WithUuid>(uuid_record(0x03, count, 0));
      ADD_FAILURE() << count << " bytes accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "A UUID has to be exactly 16 bytes.");
    }
  }

  WithUuid kept;
  kept.id.data[0] = 0xAA;
  decode_into(uuid_record(0x10, 16, 0x0A), kept);
  EXPECT_EQ(kept.id.data[0], 0xAA);
  EXPECT_EQ(kept.after, 5);

  Optionals with_flow;
  with_flow.flow_id.set().data[15] = 7;
  EXPECT_EQ(decode<Optionals>(encode(with_flow, bond::v2), bond::v2), with_flow);
}

}  // namespace
}  // namespace bond_test
