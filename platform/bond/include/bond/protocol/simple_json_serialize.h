// Writing objects as Simple JSON: one object per struct with the fields of
// every level (base first), every field written except a maybe that holds
// nothing. A nullable is `null` when empty and `[value]` when not.
#pragma once

#include <cstring>
#include <type_traits>

#include <bond/core/bonded.h>
#include <bond/core/detail/fields.h>
#include <bond/core/traits.h>
#include <bond/protocol/simple_json_writer.h>

namespace bond::detail {

// The name a field has in JSON: its JsonName attribute, else its own name.
template <typename Field>
const char* json_name(const Field& field) {
  for (const Attribute& attribute : field.attributes)
    if (std::strcmp(attribute.name, "JsonName") == 0) return attribute.value;
  return field.name;
}

// Declared ahead because json_write_fields and json_write_array call it before its definition, and
// it calls them back for nested structs and containers.
template <typename Writer, typename X>
void json_write_value(Writer& writer, const X& value);

template <typename Writer, typename T>
void json_write_fields(Writer& writer, const T& object, bool& first) {
  // Base fields come first, sharing `first`, so all levels land in one object: a base field a and
  // derived field b give {"a":…,"b":…}.
  if constexpr (has_base_v<T>)
    json_write_fields(writer, static_cast<const typename T::Schema::base&>(object), first);
  for_each_field<T>([&](const auto& field) {
    using F = field_t<decltype(field)>;
    const auto& value = object.*F::member;
    if constexpr (is_maybe_v<typename F::value_type>) {
      // An empty maybe returns before the comma logic, so it leaves no stray comma.
      if (value.is_nothing()) return;
    }
    // A comma goes before every member except the first one actually written, across all levels.
    if (!first) writer.WriteChar(',');
    first = false;
    writer.WriteString(json_name(field));
    writer.WriteChar(':');
    if constexpr (is_maybe_v<typename F::value_type>) json_write_value(writer, value.value());
    else json_write_value(writer, value);
  });
}

template <typename Writer, typename Range>
void json_write_array(Writer& writer, const Range& range) {
  writer.WriteChar('[');
  bool first = true;
  for (const auto& element : range) {
    if (!first) writer.WriteChar(',');
    first = false;
    json_write_value(writer, element);
  }
  writer.WriteChar(']');
}

template <typename Writer, typename X>
void json_write_value(Writer& writer, const X& value) {
  if constexpr (std::is_same_v<X, bool>) {
    writer.WriteBool(value);
  } else if constexpr (std::is_integral_v<X>) {
    writer.WriteInteger(value);
  } else if constexpr (std::is_enum_v<X>) {
    // Enums are written as their int32_t number, not their name.
    writer.WriteInteger(int32_t(value));
  } else if constexpr (std::is_floating_point_v<X>) {
    writer.WriteReal(value);
  } else if constexpr (std::is_same_v<X, std::string>) {
    writer.WriteString(value);
  } else if constexpr (std::is_same_v<X, std::wstring>) {
    writer.WriteWString(value);
  } else if constexpr (is_vector_v<X> || is_set_v<X>) {
    json_write_array(writer, value);
  } else if constexpr (is_map_v<X>) {
    // A map becomes one flat array alternating key and value: {1:"x",2:"y"} is written as
    // [1,"x",2,"y"].
    writer.WriteChar('[');
    bool first = true;
    for (const auto& [k, v] : value) {
      if (!first) writer.WriteChar(',');
      first = false;
      json_write_value(writer, k);
      writer.WriteChar(',');
      json_write_value(writer, v);
    }
    writer.WriteChar(']');
  } else if constexpr (is_nullable_v<X>) {
    // An empty nullable becomes the bare literal null; otherwise its single value is wrapped in a
    // one-element array.
    if (!value.hasvalue()) return writer.WriteRaw("null");
    writer.WriteChar('[');
    json_write_value(writer, value.value());
    writer.WriteChar(']');
  } else if constexpr (is_blob_v<X>) {
    writer.WriteChar('[');
    for (uint32_t i = 0; i < value.size(); ++i) {
      if (i) writer.WriteChar(',');
      // Each blob byte is written as a signed number, so 0xFF becomes -1.
      writer.WriteInteger(int(int8_t(value.data()[i])));
    }
    writer.WriteChar(']');
  } else if constexpr (is_uuid_v<X>) {
    writer.WriteChar('[');
    // A UUID is always 16 numbers, one per byte of its data.
    for (int i = 0; i < 16; ++i) {
      if (i) writer.WriteChar(',');
      writer.WriteInteger(int(value.data[i]));
    }
    writer.WriteChar(']');
  } else if constexpr (is_bonded_v<X>) {
    // A bonded value writes itself through the same writer.
    value.Serialize(writer);
  } else {
    // Any type not matched above is taken as a struct and written as an object.
    writer.WriteChar('{');
    bool first = true;
    json_write_fields(writer, value, first);
    writer.WriteChar('}');
  }
}

}  // namespace bond::detail
