// Encoder output against bytes worked out by hand from the format.
#include <gtest/gtest.h>

#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

TEST(CompactBinaryEncoding, DefaultObjectIsBareStop) {
  EXPECT_EQ(encode(Scalars{}), bytes({0x00}));
  EXPECT_EQ(encode(Containers{}), bytes({0x00}));
  EXPECT_EQ(encode(Empty{}, bond::v2), bytes({0x01, 0x00}));
}

TEST(CompactBinaryEncoding, BaseLevelsEndWithStopBase) {
  Derived d;
  d.id = 1;
  d.name = "n";
  EXPECT_EQ(encode(d), bytes({0x10, 0x02, 0x01, 0x09, 0x01, 'n', 0x00}));
  // v2: one length for the whole struct, none for the base part.
  EXPECT_EQ(encode(d, bond::v2), bytes({0x07, 0x10, 0x02, 0x01, 0x09, 0x01, 'n', 0x00}));
  EXPECT_EQ(encode(MoreDerived{}), bytes({0x01, 0x01, 0x00}));
}

TEST(CompactBinaryEncoding, FieldHeadersForEveryIdRange) {
  WideIds w{1, 1, 1, 1, 1};
  EXPECT_EQ(encode(w), bytes({0xB0, 0x02,                 // id 5 in the header byte
                              0xD0, 0x06, 0x02,           // id 6: escape 6 and one byte
                              0xD0, 0xFF, 0x02,           // id 255
                              0xF0, 0x00, 0x01, 0x02,     // id 256: escape 7, two bytes LE
                              0xF0, 0xFF, 0xFF, 0x02,     // id 65535
                              0x00}));
}

TEST(CompactBinaryEncoding, ScalarEncodings) {
  Scalars s;
  s.b = true;
  s.u8 = 0xFF;
  s.u16 = 300;
  s.u32 = 0;
  s.u64 = UINT64_MAX;
  s.i8 = -1;
  s.i16 = -2;
  s.i32 = 0;
  s.i64 = INT64_MIN;
  s.f = 1.0f;
  s.d = 0.0;
  s.s = "";
  s.w = L"\U0001F600";
  s.color = kBlue;
  EXPECT_EQ(encode(s), bytes({0x02, 0x01,                    // bool
                              0x23, 0xFF,                    // uint8
                              0x44, 0xAC, 0x02,              // uint16 300
                              0x65, 0x00,                    // uint32 0 (default is 7)
                              0x86, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                              0xAE, 0xFF,                    // int8 -1
                              0xCF, 0x06, 0x03,              // int16 -2 zigzag 3
                              0xD0, 0x07, 0x00,              // int32 0 (default is -1)
                              0xD1, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                              0xC7, 0x09, 0x00, 0x00, 0x80, 0x3F,  // float 1.0 LE
                              0xC8, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0,  // double 0.0
                              0xC9, 0x0B, 0x00,              // "" (default is "abc")
                              0xD2, 0x0C, 0x02, 0x3D, 0xD8, 0x00, 0xDE,  // surrogate pair
                              0xD0, 0x0D, 0x05,              // enum -3
                              0x00}));
}

TEST(CompactBinaryEncoding, OptionalFieldsEqualToDefaultAreOmitted) {
  struct Case {
    const char* what;
    Scalars value;
    Bytes expected;
  };
  Scalars u32_default, u32_zero, s_empty, s_default_text, color_red;
  u32_zero.u32 = 0;
  s_empty.s = "";
  s_default_text.s = "abc";
  color_red.color = kRed;
  const Case cases[] = {
      {"uint32 equal to its default 7", u32_default, bytes({0x00})},
      {"uint32 zero differs from default", u32_zero, bytes({0x65, 0x00, 0x00})},
      {"empty string differs from default", s_empty, bytes({0xC9, 0x0B, 0x00, 0x00})},
      {"string equal to default", s_default_text, bytes({0x00})},
      {"enum zero differs from default", color_red, bytes({0xD0, 0x0D, 0x00, 0x00})},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.value), c.expected) << c.what;
}

TEST(CompactBinaryEncoding, ContainersNullablesAndBlobs) {
  Containers c;
  c.opt_int = 0;       // a set nullable is written even holding zero
  c.data = bond::blob("\xFF", 1);
  c.set = {2};
  c.map = {{"k", 0.0}};
  EXPECT_EQ(encode(c), bytes({0x4C, 0x10, 0x01, 0x04,                // set<int32> {2}
                              0x6D, 0x09, 0x08, 0x01, 0x01, 'k', 0, 0, 0, 0, 0, 0, 0, 0,
                              0x8B, 0x10, 0x01, 0x00,                // nullable<int32> [0]
                              0xCB, 0x06, 0x0E, 0x01, 0xFF,          // blob as list<int8>
                              0x00}));
}

TEST(CompactBinaryEncoding, V2PacksShortCountsIntoTheTypeByte) {
  Containers short_list;
  short_list.ints = {1, 2, 3};
  EXPECT_EQ(encode(short_list, bond::v2), bytes({0x06, 0x0B, 0x90, 0x02, 0x04, 0x06, 0x00}));
  EXPECT_EQ(encode(short_list, bond::v1), bytes({0x0B, 0x10, 0x03, 0x02, 0x04, 0x06, 0x00}));

  Containers seven;
  seven.ints = {0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(encode(seven, bond::v2),
            bytes({0x0B, 0x0B, 0x10, 0x07, 0x00, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x00}));

  // Maps keep their count as a varint in v2.
  Containers map;
  map.map = {{"k", 0.0}};
  EXPECT_EQ(encode(map, bond::v2),
            bytes({0x0F, 0x6D, 0x09, 0x08, 0x01, 0x01, 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0x00}));
}

TEST(CompactBinaryEncoding, V2NestedStructsCarryTheirOwnLength) {
  Containers c;
  c.inners = {Inner{1, ""}};
  EXPECT_EQ(encode(c, bond::v2), bytes({0x08, 0xCB, 0x08, 0x4A, 0x03, 0x10, 0x02, 0x00, 0x00}));

  // A body of 128 bytes or more needs a two-byte length.
  Inner long_text{0, std::string(200, 'x')};
  Bytes expected = bytes({0xCC, 0x01, 0x29, 0xC8, 0x01});
  expected.insert(expected.end(), 200, 'x');
  expected.push_back(0x00);
  EXPECT_EQ(encode(long_text, bond::v2), expected);

  Containers outer;
  outer.inners = {long_text};
  Bytes nested = concat({bytes({0xD2, 0x01, 0xCB, 0x08, 0x4A}), expected, bytes({0x00})});
  EXPECT_EQ(encode(outer, bond::v2), nested);
}

// A stored record starts in a small inline scratch space and moves to the
// heap when it outgrows it, possibly between a v2 struct's start and the
// back-patching of its length. Its bytes must be those of one plain buffer.
TEST(CompactBinaryEncoding, RecordsOutgrowingTheScratchSpaceKeepTheirBytes) {
  Batch<Inner> batch;
  for (int i = 0; i < 300; ++i) batch.items.push_back(Inner{i, std::string(i % 40, char('a' + i % 26))});
  for (uint16_t version : {bond::v1, bond::v2}) {
    bond::OutputBuffer plain(16);
    bond::CompactBinaryWriter<bond::OutputBuffer> writer(plain, version);
    bond::Serialize(batch, writer);
    Bytes record = encode(batch, version);
    ASSERT_GT(record.size(), 4096u) << "version " << version;
    EXPECT_EQ(record, Bytes(plain.data(), plain.data() + plain.size())) << "version " << version;
    EXPECT_EQ(decode<Batch<Inner>>(record, version), batch) << "version " << version;
  }
}

// A cleared scratch buffer keeps the heap room a large record made it grow
// to; what it writes next must still be exactly a fresh buffer's bytes.
TEST(CompactBinaryEncoding, ClearedScratchBufferWritesWhatAFreshOneWrites) {
  Batch<Inner> large;
  for (int i = 0; i < 100; ++i) large.items.push_back(Inner{i, std::string(20, 'x')});
  const Inner small{5, "five"};
  auto written = [](bond::ScratchBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.size()); };
  for (uint16_t version : {bond::v1, bond::v2}) {
    bond::ScratchBuffer reused;
    bond::CompactBinaryWriter<bond::ScratchBuffer> writer(reused, version);
    bond::Serialize(large, writer);
    ASSERT_GT(reused.size(), 1024u) << "version " << version;
    EXPECT_EQ(written(reused), encode(large, version)) << "version " << version;

    for (int round = 0; round < 2; ++round) {
      reused.Clear();
      bond::Serialize(small, writer);
      EXPECT_EQ(written(reused), encode(small, version)) << "version " << version;
    }
    reused.Clear();
    bond::Serialize(large, writer);
    EXPECT_EQ(written(reused), encode(large, version)) << "version " << version;
  }
}

TEST(CompactBinaryEncoding, MaybeAndRequiredFields) {
  // required and required_optional are written even at their defaults.
  EXPECT_EQ(encode(Optionals{}), bytes({0x30, 0x00, 0x50, 0x00, 0x00}));
  Optionals zero;
  zero.offset = 0.0;  // a maybe holding the zero value is not "nothing"
  EXPECT_EQ(encode(zero), bytes({0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x00, 0x50, 0x00, 0x00}));
}

TEST(CompactBinaryEncoding, UuidIsSixteenBytesAlwaysWritten) {
  WithUuid u;
  Bytes expected = bytes({0x0B, 0x03, 0x10});
  expected.insert(expected.end(), 16, 0);
  expected.push_back(0x00);
  EXPECT_EQ(encode(u), expected);

  for (int i = 0; i < 16; ++i) u.id.data[i] = uint8_t(i);
  Bytes ordered = bytes({0x0B, 0x03, 0x10});
  for (int i = 0; i < 16; ++i) ordered.push_back(uint8_t(i));
  ordered.push_back(0x00);
  EXPECT_EQ(encode(u), ordered);
}

}  // namespace
}  // namespace bond_test
