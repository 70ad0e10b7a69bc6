// How each C++ type that generated code uses maps onto the wire.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/uuid/uuid.hpp>

#include <bond/core/blob.h>
#include <bond/core/maybe.h>
#include <bond/core/nullable.h>
#include <bond/core/schema.h>
#include <bond/core/types.h>

namespace bond {

// Declared here only so is_bonded can name the template.
template <typename T>
class bonded;

namespace detail {

// These detectors match the std containers with any comparator and allocator, so a map with a
// custom comparator still counts as a map.
template <typename T> struct is_vector : std::false_type {};
template <typename T, typename A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <typename T> struct is_set : std::false_type {};
template <typename T, typename C, typename A> struct is_set<std::set<T, C, A>> : std::true_type {};
template <typename T> struct is_map : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <typename T> struct is_nullable : std::false_type {};
// The bool parameter lets this match both storage forms of nullable.
template <typename T, bool I> struct is_nullable<nullable<T, I>> : std::true_type {};
template <typename T> struct is_maybe : std::false_type {};
template <typename T> struct is_maybe<maybe<T>> : std::true_type {};
template <typename T> struct is_bonded : std::false_type {};
template <typename T> struct is_bonded<bonded<T>> : std::true_type {};

template <typename T> inline constexpr bool is_vector_v = is_vector<T>::value;
template <typename T> inline constexpr bool is_set_v = is_set<T>::value;
template <typename T> inline constexpr bool is_map_v = is_map<T>::value;
template <typename T> inline constexpr bool is_nullable_v = is_nullable<T>::value;
template <typename T> inline constexpr bool is_maybe_v = is_maybe<T>::value;
template <typename T> inline constexpr bool is_bonded_v = is_bonded<T>::value;
template <typename T> inline constexpr bool is_uuid_v = std::is_same_v<T, boost::uuids::uuid>;
template <typename T> inline constexpr bool is_blob_v = std::is_same_v<T, blob>;

// Maps a field's C++ type to the id it is written under. Enums travel as BT_INT32, and nullable,
// blob and uuid all travel as lists. maybe<T> has no entry; the reader asks about its value_type
// instead.
template <typename T>
constexpr BondDataType type_id() {
  if constexpr (std::is_same_v<T, bool>) return BT_BOOL;
  else if constexpr (std::is_same_v<T, uint8_t>) return BT_UINT8;
  else if constexpr (std::is_same_v<T, uint16_t>) return BT_UINT16;
  else if constexpr (std::is_same_v<T, uint32_t>) return BT_UINT32;
  else if constexpr (std::is_same_v<T, uint64_t>) return BT_UINT64;
  else if constexpr (std::is_same_v<T, int8_t>) return BT_INT8;
  else if constexpr (std::is_same_v<T, int16_t>) return BT_INT16;
  else if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>) return BT_INT32;
  else if constexpr (std::is_same_v<T, int64_t>) return BT_INT64;
  else if constexpr (std::is_same_v<T, float>) return BT_FLOAT;
  else if constexpr (std::is_same_v<T, double>) return BT_DOUBLE;
  else if constexpr (std::is_same_v<T, std::string>) return BT_STRING;
  else if constexpr (std::is_same_v<T, std::wstring>) return BT_WSTRING;
  else if constexpr (is_set_v<T>) return BT_SET;
  else if constexpr (is_map_v<T>) return BT_MAP;
  else if constexpr (is_vector_v<T> || is_nullable_v<T> || is_blob_v<T> || is_uuid_v<T>) return BT_LIST;
  else if constexpr (is_bonded_v<T> || BondStruct<T>) return BT_STRUCT;
  else static_assert(sizeof(T) == 0, "type has no Bond wire form");
}

// Whether a value written as `wire` may be read into a field of type `T`: the
// same type, or a narrower integer of the same signedness, or float into
// double. Anything else is handled like an unknown field.
template <typename T>
constexpr bool accepts(BondDataType wire) {
  // For example, accepts<int64_t>(BT_INT16) finds want == BT_INT64, misses the exact match, then
  // returns true in the BT_INT64 case. accepts<int32_t>(BT_UINT16) is false, because signedness
  // differs. Because enums map to BT_INT32, an enum field also takes BT_INT8 and BT_INT16.
  constexpr BondDataType want = type_id<T>();
  // Only the outer id is compared. For containers the element type is checked separately by the
  // reader.
  if (wire == want) return true;
  switch (want) {
    case BT_UINT16: return wire == BT_UINT8;
    case BT_UINT32: return wire == BT_UINT8 || wire == BT_UINT16;
    case BT_UINT64: return wire == BT_UINT8 || wire == BT_UINT16 || wire == BT_UINT32;
    case BT_INT16: return wire == BT_INT8;
    case BT_INT32: return wire == BT_INT8 || wire == BT_INT16;
    case BT_INT64: return wire == BT_INT8 || wire == BT_INT16 || wire == BT_INT32;
    case BT_DOUBLE: return wire == BT_FLOAT;
    // bool, float, strings, containers and structs take only their own exact wire type, and a
    // double never narrows into float.
    default: return false;
  }
}

}  // namespace detail
}  // namespace bond
