// UUID fields: 16 bytes on the wire as a list of uint8, byte 0 first. Other
// counts are refused, other element types ignored. Expected bytes are worked
// out by hand: 0x0B list header (field 0), 0x03 uint8 elements, 0x10 count 16.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/uuid.hpp>
#include <gtest/gtest.h>

#include "codec.h"
#include "dataflow_types.h"

namespace messages_test {
namespace {

namespace dataflow = tessarin::dataflow;

Bytes Sequence(uint8_t count) {
  Bytes bytes;
  for (uint8_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(0xf0 + i));
  return bytes;
}

boost::uuids::uuid SequenceUuid() {
  boost::uuids::uuid id{};
  const Bytes bytes = Sequence(16);
  std::copy(bytes.begin(), bytes.end(), id.begin());
  return id;
}

// Node: `id` (field 0) as given, then type_id "a" (field 1, string), so that a
// reader that loses its place after the id shows it.
Bytes NodeRecord(const Bytes& id_field) { return Join({id_field, {0x29, 0x01, 'a', 0x00}}); }

TEST(UuidField, EncodesAsSixteenUint8ByteZeroFirst) {
  dataflow::Node node;
  node.id = SequenceUuid();
  // ui_pos (field 4) is a struct and so always follows.
  EXPECT_EQ(EncodeCompact(node), Join({{0x0b, 0x03, 0x10}, Sequence(16), {0x8a, 0x00, 0x00}}));
  // v2 keeps the count out of the type byte from 7 elements on, and puts a
  // length in front of each struct.
  EXPECT_EQ(EncodeCompact(node, bond::v2),
            Join({{0x17, 0x0b, 0x03, 0x10}, Sequence(16), {0x8a, 0x01, 0x00, 0x00}}));
}

TEST(UuidField, DecodesByElementTypeAndCount) {
  const std::string kWrongCount = "A UUID has to be exactly 16 bytes.";
  boost::uuids::uuid previous{};
  previous.data[0] = 0x42;

  struct Case {
    std::string name;
    Bytes id_field;
    std::optional<boost::uuids::uuid> expected_id;  // nullopt: decoding fails
  };
  const std::vector<Case> cases = {
      {"16 uint8", Join({{0x0b, 0x03, 0x10}, Sequence(16)}), SequenceUuid()},
      {"15 uint8", Join({{0x0b, 0x03, 0x0f}, Sequence(15)}), std::nullopt},
      {"17 uint8", Join({{0x0b, 0x03, 0x11}, Sequence(17)}), std::nullopt},
      {"empty uint8 list", {0x0b, 0x03, 0x00}, std::nullopt},
      // int32 elements 1 and 2 (zigzag 2 and 4): read, dropped, id kept.
      {"list of int32", {0x0b, 0x10, 0x02, 0x02, 0x04}, previous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dataflow::Node node;
    node.id = previous;
    if (c.expected_id) {
      DecodeCompactInto(NodeRecord(c.id_field), node);
      EXPECT_EQ(node.id, *c.expected_id);
      EXPECT_EQ(node.type_id, "a");
    } else {
      try {
        DecodeCompactInto(NodeRecord(c.id_field), node);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), kWrongCount);
      }
    }
  }
}

// meta.id is a nullable UUID: a list of zero or one UUID, each a list of
// 16 uint8. A flow that the service created has none in its record.
TEST(UuidField, FlowMetaIdIsLeftOutWhenNullAndNestedWhenSet) {
  dataflow::Flow flow;
  const Bytes graph = {0x0a, 0x00};
  EXPECT_EQ(EncodeCompact(flow), Join({graph, {0x2a, 0x00, 0x00}}));

  flow.meta.id = SequenceUuid();
  const Bytes with_id =
      Join({graph, {0x2a, 0x0b, 0x0b, 0x01, 0x03, 0x10}, Sequence(16), {0x00, 0x00}});
  EXPECT_EQ(EncodeCompact(flow), with_id);
  EXPECT_EQ(DecodeCompact<dataflow::Flow>(with_id), flow);

  const Bytes short_id =
      Join({graph, {0x2a, 0x0b, 0x0b, 0x01, 0x03, 0x0f}, Sequence(15), {0x00, 0x00}});
  EXPECT_THROW(DecodeCompact<dataflow::Flow>(short_id), std::runtime_error);
}

}  // namespace
}  // namespace messages_test
