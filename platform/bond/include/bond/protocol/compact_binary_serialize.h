// Writing objects as Compact Binary: the walk over the schema that decides
// which fields are written and in what order.
#pragma once

#include <algorithm>
#include <type_traits>

#include <bond/core/bonded.h>
#include <bond/core/detail/fields.h>
#include <bond/core/traits.h>
#include <bond/protocol/compact_binary_writer.h>

namespace bond::detail {

// Declared ahead because cb_write_elements and cb_write_value call each other for containers
// nested in containers.
template <typename Writer, typename X>
void cb_write_value(Writer& writer, const X& value);

template <typename Writer, typename Range>
void cb_write_elements(Writer& writer, const Range& range, uint32_t count) {
  using E = typename Range::value_type;
  writer.WriteContainerBegin(count, type_id<E>());
  // Only vectors of non-bool numbers can take the block copy, and of those only one-byte types and
  // floats or doubles, whose encoding is their own bytes in host order. Wider integers are varints
  // and go through the loop below. For example, a vector<double> of 3 elements is written as 24
  // bytes in one call.
  if constexpr (is_vector_v<Range> && std::is_arithmetic_v<E> && !std::is_same_v<E, bool>) {
    if constexpr (sizeof(E) == 1 || std::is_floating_point_v<E>) {
      writer.WriteBytes(range.data(), count * uint32_t(sizeof(E)));
      return;
    }
  }
  for (const auto& element : range) cb_write_value(writer, element);
}

template <typename Writer, typename X>
void cb_write_value(Writer& writer, const X& value) {
  // bool and uint8_t are written as one raw byte, and int8_t as its bits reinterpreted as a byte,
  // not zigzagged.
  if constexpr (std::is_same_v<X, bool> || std::is_same_v<X, uint8_t>) {
    writer.WriteByte(uint8_t(value));
  } else if constexpr (std::is_same_v<X, int8_t>) {
    writer.WriteByte(uint8_t(value));
  } else if constexpr (std::is_unsigned_v<X>) {
    // Other unsigned integers become plain varints. Signed integers and enums are widened to int64
    // and zigzagged, so -1 is written as 1 and 1 as 2.
    writer.WriteVarint(value);
  } else if constexpr (std::is_integral_v<X> || std::is_enum_v<X>) {
    writer.WriteZigzag(int64_t(value));
  } else if constexpr (std::is_same_v<X, float>) {
    writer.WriteFloat(value);
  } else if constexpr (std::is_same_v<X, double>) {
    writer.WriteDouble(value);
  } else if constexpr (std::is_same_v<X, std::string>) {
    writer.WriteString(value);
  } else if constexpr (std::is_same_v<X, std::wstring>) {
    writer.WriteWString(value);
  } else if constexpr (is_vector_v<X> || is_set_v<X>) {
    // CheckedCount throws above 0x7FFFFFFF elements, before any header byte is written.
    cb_write_elements(writer, value, Writer::CheckedCount(value.size()));
  } else if constexpr (is_map_v<X>) {
    using K = typename X::key_type;
    using V = typename X::mapped_type;
    // The key and value type bytes and the count come first, then key and value alternate with no
    // separator.
    writer.WriteMapBegin(Writer::CheckedCount(value.size()), type_id<K>(), type_id<V>());
    for (const auto& [k, v] : value) {
      cb_write_value(writer, k);
      cb_write_value(writer, v);
    }
  } else if constexpr (is_nullable_v<X>) {
    using E = typename X::value_type;
    // A nullable is a list of zero or one element of its value type.
    writer.WriteContainerBegin(value.hasvalue() ? 1 : 0, type_id<E>());
    if (value.hasvalue()) cb_write_value(writer, value.value());
  } else if constexpr (is_blob_v<X>) {
    // A blob is a BT_INT8 list followed by its raw bytes. A UUID is a BT_UINT8 list of exactly 16.
    writer.WriteContainerBegin(value.size(), BT_INT8);
    writer.WriteBytes(value.data(), value.size());
  } else if constexpr (is_uuid_v<X>) {
    writer.WriteContainerBegin(16, BT_UINT8);
    writer.WriteBytes(value.data, 16);
  } else if constexpr (is_bonded_v<X>) {
    // A bonded value writes itself through its own Serialize.
    value.Serialize(writer);
  } else {
    cb_write_struct(writer, value);
  }
}

// An optional field is left out when it holds its default. Structs, bonded
// values and UUIDs have no default to compare with and are always written.
template <typename F, typename T>
bool cb_omitted(const T& object) {
  using X = typename F::value_type;
  const X& value = object.*F::member;
  // A maybe field is left out only when it holds nothing, whatever its modifier. Any other field
  // that is not optional is always written.
  if constexpr (is_maybe_v<X>) return value.is_nothing();
  else if (F::modifier != Modifier::Optional) return false;
  else if constexpr (is_nullable_v<X>) return value.empty();
  else if constexpr (is_vector_v<X> || is_set_v<X> || is_map_v<X> || is_blob_v<X>) return value.empty();
  else if constexpr (BondStruct<X> || is_bonded_v<X> || is_uuid_v<X>) return false;
  else return value == default_object<T>().*F::member;
}

// A field of a number type (or enum), header and value written together.
template <uint16_t Id, typename Writer, typename X>
void cb_write_number_field(Writer& writer, X value) {
  constexpr BondDataType type = type_id<X>();
  // One-byte types are cast to uint8_t so that WriteFixedField copies exactly one byte. Floats and
  // doubles keep their 4 or 8 bytes.
  if constexpr (std::is_same_v<X, bool> || std::is_same_v<X, uint8_t> || std::is_same_v<X, int8_t>) {
    writer.template WriteFixedField<Id>(type, uint8_t(value));
  } else if constexpr (std::is_floating_point_v<X>) {
    writer.template WriteFixedField<Id>(type, value);
  } else if constexpr (std::is_unsigned_v<X>) {
    writer.template WriteVarintField<Id>(type, value);
  } else {
    // Signed integers and enums are widened to int64 before the writer zigzags them.
    writer.template WriteZigzagField<Id>(type, int64_t(value));
  }
}

template <typename Writer, typename F, typename X>
void cb_write_field(Writer& writer, const X& value) {
  // Numbers go to the writers that test the bounds once for header and value together. Every other
  // type writes its header, then its value as cb_write_value encodes it.
  if constexpr (std::is_arithmetic_v<X> || std::is_enum_v<X>) {
    cb_write_number_field<F::id>(writer, value);
  } else {
    writer.template WriteFieldBegin<F::id>(type_id<X>());
    cb_write_value(writer, value);
  }
}

template <typename Writer, typename T>
void cb_write_levels(Writer& writer, const T& object) {
  // Base levels are written first, each one closed by BT_STOP_BASE. For C deriving from B deriving
  // from A, the order is A's fields, BT_STOP_BASE, B's fields, BT_STOP_BASE, C's fields, and
  // cb_write_struct adds the final BT_STOP.
  if constexpr (has_base_v<T>) {
    cb_write_levels(writer, static_cast<const typename T::Schema::base&>(object));
    writer.WriteStop(BT_STOP_BASE);
  }
  for_each_field<T>([&](const auto& field) {
    using F = field_t<decltype(field)>;
    if (cb_omitted<F>(object)) return;
    const auto& value = object.*F::member;
    // A maybe field's header carries the type of the value it holds, not the type of the wrapper.
    if constexpr (is_maybe_v<typename F::value_type>) {
      cb_write_field<Writer, F>(writer, value.value());
    } else {
      cb_write_field<Writer, F>(writer, value);
    }
  });
}

template <typename Writer, typename T>
void cb_write_struct(Writer& writer, const T& object) {
  // BeginStruct sets aside v2's length byte and returns where the body starts. EndStruct needs
  // that offset after BT_STOP to fill in the length, and it moves the body when the length takes
  // more than one byte.
  uint32_t body = writer.BeginStruct();
  cb_write_levels(writer, object);
  writer.WriteStop(BT_STOP);
  writer.EndStruct(body);
}

}  // namespace bond::detail
