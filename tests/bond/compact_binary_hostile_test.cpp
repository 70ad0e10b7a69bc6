// Malformed and hostile Compact Binary: every failure is a clear exception,
// never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <string>

#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

// Sets every Containers field away from its default, so the encoding holds each container kind, a
// nullable, a blob and nested structs, and a cut can land inside any of them.
Containers rich_record() {
  Containers c;
  c.ints = {1, 300, -70000};
  c.strings = {"alpha", ""};
  c.set = {5};
  c.map = {{"k", 2.5}};
  c.opt_int = 4;
  c.opt_inner.set() = Inner{9, "nine"};
  c.data = bond::blob("abc", 3);
  c.nested = {{1}, {2, 3}};
  c.inners = {Inner{1, "x"}};
  c.doubles = {1.0};
  c.flags = {true};
  return c;
}

TEST(CompactBinaryHostile, EveryTruncationThrows) {
  for (uint16_t version : {bond::v1, bond::v2}) {
    Bytes full = encode(rich_record(), version);
    // Lengths run from 0 up to one short of the full size, since the complete record is valid;
    // every shorter prefix, the empty one included, must throw.
    for (size_t length = 0; length < full.size(); ++length) {
      Bytes cut(full.begin(), full.begin() + length);
      EXPECT_THROW(decode<Containers>(cut, version), bond::Exception)
          << "v" << version << " cut at " << length;
    }
  }
}

TEST(CompactBinaryHostile, OutOfBoundsMessage) {
  try {
    // 0xC8 is a field header with escape 6 and type double, 0x0A is id 10, so 8 bytes are wanted
    // at offset 2 of a 4-byte buffer.
    decode<Scalars>(bytes({0xC8, 0x0A, 0x01, 0x02}));
    FAIL();
  } catch (const bond::StreamException& e) {
    EXPECT_STREQ(e.what(), "Read out of bounds: 8 bytes requested at offset 2, buffer length 4");
  }
}

TEST(CompactBinaryHostile, BadInputFailsWithClearErrors) {
  struct Case {
    const char* what;
    Bytes record;
    std::string message_start;
  };
  // Field ids may be unknown to Scalars or of the wrong type; those fields are still read in order
  // to be skipped, so their counts, lengths and types are still checked.
  const Case cases[] = {
      {"list count beyond the input", bytes({0x0B, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       "Read out of bounds: "},
      {"struct list count beyond the input", bytes({0xCB, 0x08, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}),
       "Read out of bounds: "},
      {"map count beyond the input", bytes({0x6D, 0x09, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       "Read out of bounds: "},
      {"string length beyond the input", bytes({0xC9, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       "Read out of bounds: "},
      {"wstring length beyond the input", bytes({0xD2, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}),
       "Read out of bounds: "},
      {"unknown list count beyond the input", bytes({0xCB, 0x63, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}),
       "Read out of bounds: "},
      {"varint longer than int32 allows", bytes({0xD0, 0x07, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       "Varint longer"},
      {"varint value beyond uint16", bytes({0x44, 0xFF, 0xFF, 0x07, 0x00}), "Varint value out of range"},
      {"type id 19 in a field header", bytes({0x13, 0x00}), "Invalid Bond data type 19"},
      {"stop as a list element type", bytes({0xCB, 0x63, 0x00, 0x01, 0x00}), "Invalid Bond data type 0"},
  };
  for (const auto& c : cases) {
    try {
      decode<Scalars>(c.record);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const bond::Exception& e) {
      // rfind with position 0 returns 0 only when the message starts with message_start.
      EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << c.what << ": " << e.what();
    }
  }
}

// A field id 1 holding `depth` nested lists, unknown to the reader.
Bytes nested_lists(int depth) {
  // 0x2B is field id 1 of type list. Each 0x0B 0x01 adds a level: element type list, count 1. The
  // closing 0x10 0x00 0x00 is an empty int32 list and then the record's stop.
  Bytes record = bytes({0x2B});
  for (int i = 0; i < depth - 1; ++i) record.insert(record.end(), {0x0B, 0x01});
  record.insert(record.end(), {0x10, 0x00, 0x00});
  return record;
}

TEST(CompactBinaryHostile, NestingIsBounded) {
  EXPECT_NO_THROW(decode<Empty>(nested_lists(60)));
  EXPECT_THROW(decode<Empty>(nested_lists(100000)), bond::CoreException);

  Node chain;
  Node* tail = &chain;
  // Builds 101 Nodes linked through next, which is more than the 64-level limit named in the
  // expected message.
  for (int i = 0; i < 100; ++i) tail = &tail->next.set();
  for (uint16_t version : {bond::v1, bond::v2}) {
    try {
      decode<Node>(encode(chain, version), version);
      FAIL();
    } catch (const bond::CoreException& e) {
      EXPECT_STREQ(e.what(), "Nesting deeper than 64 levels");
    }
  }
}

TEST(CompactBinaryHostile, V2StructLengthBeyondInput) {
  // The v2 length 0x7F announces 127 bytes, but only one follows.
  EXPECT_THROW(decode<Inner>(bytes({0x7F, 0x00}), bond::v2), bond::StreamException);
  // An unknown struct is skipped by its length, which must fit as well.
  EXPECT_THROW(decode<Inner>(bytes({0x05, 0xCA, 0x09, 0x7F, 0x00, 0x00}), bond::v2),
               bond::StreamException);
}

}  // namespace
}  // namespace bond_test
