// Wire type ids and protocol identifiers shared by every protocol.
#pragma once

#include <cstdint>

namespace bond {

enum BondDataType : uint8_t {
  BT_STOP = 0,
  BT_STOP_BASE = 1,
  BT_BOOL = 2,
  BT_UINT8 = 3,
  BT_UINT16 = 4,
  BT_UINT32 = 5,
  BT_UINT64 = 6,
  BT_FLOAT = 7,
  BT_DOUBLE = 8,
  BT_STRING = 9,
  BT_STRUCT = 10,
  BT_LIST = 11,
  BT_SET = 12,
  BT_MAP = 13,
  BT_INT8 = 14,
  BT_INT16 = 15,
  BT_INT32 = 16,
  BT_INT64 = 17,
  BT_WSTRING = 18,
};

enum ProtocolType : uint16_t {
  COMPACT_PROTOCOL = 0x4243,
};

// Compact Binary versions, passed to the writer and reader constructors.
inline constexpr uint16_t v1 = 1;
inline constexpr uint16_t v2 = 2;

// Nested structs and containers deeper than this are refused when reading:
// real records nest a handful of levels, and the bound keeps hostile input
// from exhausting the stack.
inline constexpr int max_nesting_depth = 64;

}  // namespace bond
