// Memory while decoding is bounded by the bytes that arrive, not by the
// counts they declare: a 4 MiB record that announces millions of elements
// and then fails must fail within a small budget, in both versions and for
// every kind of container.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "allocation_budget.h"
#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

constexpr size_t record_size = size_t{4} << 20;
constexpr size_t budget = size_t{64} << 20;

void append_varint(Bytes& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(uint8_t(value));
}

void append_field_header(Bytes& out, uint16_t id, bond::BondDataType type) {
  if (id <= 5) {
    out.push_back(uint8_t((id << 5) | type));
  } else {
    out.push_back(uint8_t((6 << 5) | type));
    out.push_back(uint8_t(id));
  }
}

using ContainerHeader = std::function<void(Bytes&, uint32_t count)>;

// A record of `record_size` bytes: one field whose container header declares
// as many elements as the bytes after it can hold at `per_element` bytes
// each, and those bytes all `filler`. No BT_STOP follows: the record always
// fails, at the latest when the container is done.
Bytes declared_container(uint16_t version, uint16_t id, bond::BondDataType type, const ContainerHeader& header,
                         uint32_t per_element, uint8_t filler) {
  const size_t length_prefix = version == bond::v2 ? 4 : 0;  // a varint of about 4 Mi
  Bytes body;
  append_field_header(body, id, type);
  Bytes trial = body;
  header(trial, uint32_t(record_size));  // a count of the same varint length
  header(body, uint32_t((record_size - length_prefix - trial.size()) / per_element));
  body.resize(record_size - length_prefix, filler);
  if (version == bond::v1) return body;
  Bytes record;
  append_varint(record, body.size());
  return concat({record, body});
}

ContainerHeader list_of(bond::BondDataType element) {
  return [element](Bytes& out, uint32_t count) {
    out.push_back(uint8_t(element));
    append_varint(out, count);
  };
}

ContainerHeader map_of(bond::BondDataType key, bond::BondDataType value) {
  return [key, value](Bytes& out, uint32_t count) {
    out.push_back(uint8_t(key));
    out.push_back(uint8_t(value));
    append_varint(out, count);
  };
}

TEST(DecodingMemory, DeclaredCountsAllocateNothingThatDoesNotArrive) {
  struct Case {
    const char* what;
    uint16_t id;  // in Containers
    bond::BondDataType type;
    ContainerHeader header;
    uint32_t per_element;
    uint8_t filler;
  };
  // 0xFF starts no valid element of any kind: an invalid type, or a varint
  // that runs on. 0x00 is a valid one-byte element: those lists really
  // arrive, and the record fails only after them.
  const Case cases[] = {
      {"structs", 8, bond::BT_LIST, list_of(bond::BT_STRUCT), 1, 0xFF},
      {"strings", 1, bond::BT_LIST, list_of(bond::BT_STRING), 1, 0xFF},
      {"lists", 7, bond::BT_LIST, list_of(bond::BT_LIST), 1, 0xFF},
      {"one-byte integers that arrive", 0, bond::BT_LIST, list_of(bond::BT_INT32), 1, 0x00},
      {"doubles", 9, bond::BT_LIST, list_of(bond::BT_DOUBLE), 1, 0x00},
      {"bools that arrive", 10, bond::BT_LIST, list_of(bond::BT_BOOL), 1, 0x00},
      {"blob bytes that arrive", 6, bond::BT_LIST, list_of(bond::BT_INT8), 1, 0x00},
      {"set", 2, bond::BT_SET, list_of(bond::BT_INT32), 1, 0xFF},
      {"map", 3, bond::BT_MAP, map_of(bond::BT_STRING, bond::BT_DOUBLE), 9, 0xFF},
      {"nullable", 5, bond::BT_LIST, list_of(bond::BT_STRUCT), 1, 0x00},
      {"unknown field", 60, bond::BT_LIST, list_of(bond::BT_STRUCT), 1, 0x00},
  };
  for (const auto& c : cases) {
    for (uint16_t version : {bond::v1, bond::v2}) {
      SCOPED_TRACE(std::string(c.what) + ", v" + std::to_string(version));
      Bytes record = declared_container(version, c.id, c.type, c.header, c.per_element, c.filler);
      AllocationBudget allocations(budget);
      EXPECT_THROW(decode<Containers>(record, version), bond::Exception);
      EXPECT_LT(allocations.peak(), budget);
    }
  }
}

TEST(DecodingMemory, DeclaredStringLengthsAllocateNothingThatDoesNotArrive) {
  for (uint16_t version : {bond::v1, bond::v2}) {
    for (auto type : {bond::BT_STRING, bond::BT_WSTRING}) {
      SCOPED_TRACE("v" + std::to_string(version) + ", type " + std::to_string(type));
      Bytes record = declared_container(version, type == bond::BT_STRING ? 11 : 12, type,
                                        [](Bytes& out, uint32_t) { append_varint(out, 0x7FFFFFFF); }, 1, 0);
      AllocationBudget allocations(budget);
      EXPECT_THROW(decode<Scalars>(record, version), bond::StreamException);
      EXPECT_LT(allocations.peak(), budget);
    }
  }
}

}  // namespace
}  // namespace bond_test
