// Writing a Compact Binary struct value as Simple JSON straight from the
// wire, guided by the schema of T. A field that T knows, on the wire in a
// type T's reader takes, is written under its name as that reader would read
// it (elements it would drop are dropped); any other field is written under
// its id in decimal, as the wire has it, so that nothing the writer put in is
// lost. Only the fields present on the wire are written, and levels beyond
// T's own are written like unknown fields, in the same object.
#pragma once

#include <string>
#include <type_traits>

#include <bond/core/detail/fields.h>
#include <bond/core/detail/nesting.h>
#include <bond/core/traits.h>
#include <bond/protocol/compact_binary_deserialize.h>
#include <bond/protocol/simple_json_serialize.h>

namespace bond::detail {

template <typename Reader, typename Writer>
void json_transcode_unknown(Reader& reader, Writer& writer, BondDataType type, int depth);

inline void json_member_name(auto& writer, bool& first, std::string_view name) {
  if (!first) writer.WriteChar(',');
  first = false;
  writer.WriteString(name);
  writer.WriteChar(':');
}

// Writes the fields of one level under their ids; returns the BT_STOP or
// BT_STOP_BASE that ended it.
template <typename Reader, typename Writer>
BondDataType json_transcode_unknown_fields(Reader& reader, Writer& writer, bool& first, int depth) {
  for (;;) {
    BondDataType type;
    uint16_t id;
    reader.ReadFieldBegin(type, id);
    if (type == BT_STOP || type == BT_STOP_BASE) return type;
    json_member_name(writer, first, std::to_string(id));
    json_transcode_unknown(reader, writer, type, depth);
  }
}

template <typename Reader, typename Writer>
void json_transcode_elements(Reader& reader, Writer& writer, BondDataType type, uint32_t count, int depth) {
  for (uint32_t i = 0; i < count; ++i) {
    if (i) writer.WriteChar(',');
    json_transcode_unknown(reader, writer, type, depth);
  }
}

template <typename Reader, typename Writer>
void json_transcode_unknown(Reader& reader, Writer& writer, BondDataType type, int depth) {
  switch (type) {
    case BT_BOOL: return writer.WriteBool(reader.ReadByte() != 0);
    case BT_UINT8: return writer.WriteInteger(reader.ReadByte());
    case BT_INT8: return writer.WriteInteger(int8_t(reader.ReadByte()));
    case BT_UINT16: return writer.WriteInteger(reader.ReadVarint16());
    case BT_UINT32: return writer.WriteInteger(reader.ReadVarint32());
    case BT_UINT64: return writer.WriteInteger(reader.ReadVarint64());
    case BT_INT16: return writer.WriteInteger(reader.template ReadZigzag<int16_t>());
    case BT_INT32: return writer.WriteInteger(reader.template ReadZigzag<int32_t>());
    case BT_INT64: return writer.WriteInteger(reader.template ReadZigzag<int64_t>());
    case BT_FLOAT: return writer.WriteReal(reader.ReadFloat());
    case BT_DOUBLE: return writer.WriteReal(reader.ReadDouble());
    case BT_STRING: {
      std::string text;
      reader.ReadString(text);
      return writer.WriteString(text);
    }
    case BT_WSTRING: {
      std::wstring text;
      reader.ReadWString(text);
      return writer.WriteWString(text);
    }
    case BT_STRUCT: {
      depth = enter_level(depth);
      reader.ReadStructBegin();
      writer.WriteChar('{');
      bool first = true;
      while (json_transcode_unknown_fields(reader, writer, first, depth) == BT_STOP_BASE) {
      }
      return writer.WriteChar('}');
    }
    case BT_LIST:
    case BT_SET: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType element;
      reader.ReadContainerBegin(count, element);
      writer.WriteChar('[');
      json_transcode_elements(reader, writer, element, count, depth);
      return writer.WriteChar(']');
    }
    case BT_MAP: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType key, value;
      reader.ReadMapBegin(count, key, value);
      writer.WriteChar('[');
      for (uint32_t i = 0; i < count; ++i) {
        if (i) writer.WriteChar(',');
        json_transcode_unknown(reader, writer, key, depth);
        writer.WriteChar(',');
        json_transcode_unknown(reader, writer, value, depth);
      }
      return writer.WriteChar(']');
    }
    default:
      throw CoreException("Invalid Bond data type " + std::to_string(int(type)) + " for a value");
  }
}

template <typename T, typename Reader, typename Writer>
void json_transcode_struct(Reader& reader, Writer& writer, int depth);

// A value of a known field, already accepted at the wire type `wire`.
template <typename X, typename Reader, typename Writer>
void json_transcode_known(Reader& reader, Writer& writer, BondDataType wire, int depth) {
  if constexpr (is_bonded_v<X>) {
    json_transcode_struct<typename X::value_type>(reader, writer, depth);
  } else if constexpr (BondStruct<X>) {
    json_transcode_struct<X>(reader, writer, depth);
  } else if constexpr (is_vector_v<X> || is_set_v<X> || is_nullable_v<X>) {
    using E = typename X::value_type;
    depth = enter_level(depth);
    uint32_t count;
    BondDataType element;
    reader.ReadContainerBegin(count, element);
    if (!accepts<E>(element)) {
      cb_skip_elements(reader, element, count, depth);
      count = 0;
    }
    if constexpr (is_nullable_v<X>) {
      if (count == 0) return writer.WriteRaw("null");
      writer.WriteChar('[');
      json_transcode_known<E>(reader, writer, element, depth);
      cb_skip_elements(reader, element, count - 1, depth);  // as the reader drops them
    } else {
      writer.WriteChar('[');
      for (uint32_t i = 0; i < count; ++i) {
        if (i) writer.WriteChar(',');
        json_transcode_known<E>(reader, writer, element, depth);
      }
    }
    writer.WriteChar(']');
  } else if constexpr (is_map_v<X>) {
    using K = typename X::key_type;
    using V = typename X::mapped_type;
    depth = enter_level(depth);
    uint32_t count;
    BondDataType key, value;
    reader.ReadMapBegin(count, key, value);
    writer.WriteChar('[');
    bool kept = accepts<K>(key) && accepts<V>(value);
    for (uint32_t i = 0; i < count; ++i) {
      if (!kept) {
        cb_skip(reader, key, depth);
        cb_skip(reader, value, depth);
        continue;
      }
      if (i) writer.WriteChar(',');
      json_transcode_known<K>(reader, writer, key, depth);
      writer.WriteChar(',');
      json_transcode_known<V>(reader, writer, value, depth);
    }
    writer.WriteChar(']');
  } else {
    // Numbers, enums, strings, blobs and UUIDs: read as T's reader reads them.
    X value{};
    cb_read_value(reader, wire, value, depth);
    json_write_value(writer, value);
  }
}

// Walks T's levels base first, as the Compact Binary reader does; returns
// the terminator of the last level read.
template <typename T, typename Reader, typename Writer>
BondDataType json_transcode_levels(Reader& reader, Writer& writer, bool& first, int depth) {
  if constexpr (has_base_v<T>) {
    if (json_transcode_levels<typename T::Schema::base>(reader, writer, first, depth) == BT_STOP) return BT_STOP;
  }
  for (;;) {
    BondDataType type;
    uint16_t id;
    reader.ReadFieldBegin(type, id);
    if (type == BT_STOP || type == BT_STOP_BASE) return type;
    bool named = false;
    visit_field<T>(id, [&](const auto& field) {
      using X = typename field_t<decltype(field)>::value_type;
      using V = typename std::conditional_t<is_maybe_v<X>, X, std::type_identity<X>>::type;
      if (!accepts<V>(type)) return;
      named = true;
      json_member_name(writer, first, json_name(field));
      json_transcode_known<V>(reader, writer, type, depth);
    });
    if (!named) {
      json_member_name(writer, first, std::to_string(id));
      json_transcode_unknown(reader, writer, type, depth);
    }
  }
}

template <typename T, typename Reader, typename Writer>
void json_transcode_struct(Reader& reader, Writer& writer, int depth) {
  depth = enter_level(depth);
  reader.ReadStructBegin();
  writer.WriteChar('{');
  bool first = true;
  BondDataType end = json_transcode_levels<T>(reader, writer, first, depth);
  while (end == BT_STOP_BASE) end = json_transcode_unknown_fields(reader, writer, first, depth);
  writer.WriteChar('}');
}

}  // namespace bond::detail
