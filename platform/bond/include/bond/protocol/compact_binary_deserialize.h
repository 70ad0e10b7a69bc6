// Reading Compact Binary into objects. Fields may come in any order; unknown
// fields and fields whose wire type the schema cannot take are skipped, so
// newer and older writers interoperate. Absent fields keep what the object
// held before.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <bond/core/bonded.h>
#include <bond/core/detail/fields.h>
#include <bond/core/detail/nesting.h>
#include <bond/core/traits.h>
#include <bond/protocol/compact_binary_reader.h>

namespace bond::detail {

template <typename Reader>
void cb_skip(Reader& reader, BondDataType type, int depth);

template <typename Reader>
void cb_skip_elements(Reader& reader, BondDataType type, uint32_t count, int depth) {
  auto& input = reader.GetBuffer();
  switch (type) {
    case BT_BOOL:
    case BT_UINT8:
    case BT_INT8: input.Skip(count); return;
    case BT_FLOAT: reader.CheckCount(count, 4); input.Skip(count * 4); return;
    case BT_DOUBLE: reader.CheckCount(count, 8); input.Skip(count * 8); return;
    default:
      for (uint32_t i = 0; i < count; ++i) cb_skip(reader, type, depth);
  }
}

// Skips the fields of one level; returns the BT_STOP or BT_STOP_BASE that
// ended it.
template <typename Reader>
BondDataType cb_skip_fields(Reader& reader, int depth) {
  for (;;) {
    BondDataType type;
    uint16_t id;
    reader.ReadFieldBegin(type, id);
    if (type == BT_STOP || type == BT_STOP_BASE) return type;
    cb_skip(reader, type, depth);
  }
}

template <typename Reader>
void cb_skip(Reader& reader, BondDataType type, int depth) {
  auto& input = reader.GetBuffer();
  switch (type) {
    case BT_BOOL:
    case BT_UINT8:
    case BT_INT8: input.Skip(1); return;
    case BT_UINT16:
    case BT_INT16: reader.ReadVarint16(); return;
    case BT_UINT32:
    case BT_INT32: reader.ReadVarint32(); return;
    case BT_UINT64:
    case BT_INT64: reader.ReadVarint64(); return;
    case BT_FLOAT: input.Skip(4); return;
    case BT_DOUBLE: input.Skip(8); return;
    case BT_STRING: reader.SkipString(); return;
    case BT_WSTRING: reader.SkipWString(); return;
    case BT_STRUCT: {
      depth = enter_level(depth);
      if (reader.version() == v2) {
        input.Skip(reader.ReadVarint32());
      } else {
        while (cb_skip_fields(reader, depth) == BT_STOP_BASE) {
        }
      }
      return;
    }
    case BT_LIST:
    case BT_SET: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType element;
      reader.ReadContainerBegin(count, element);
      cb_skip_elements(reader, element, count, depth);
      return;
    }
    case BT_MAP: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType key, value;
      reader.ReadMapBegin(count, key, value);
      for (uint32_t i = 0; i < count; ++i) {
        cb_skip(reader, key, depth);
        cb_skip(reader, value, depth);
      }
      return;
    }
    default:
      throw CoreException("Invalid Bond data type " + std::to_string(int(type)) + " for a value");
  }
}

template <typename Reader, typename X>
void cb_read_value(Reader& reader, BondDataType wire, X& value, int depth);

// Any accepted wire type into a number; out of line, as promotions are rare.
template <typename Reader, typename Number>
[[gnu::noinline]] Number cb_convert_number(Reader& reader, BondDataType wire) {
  switch (wire) {
    case BT_BOOL: return Number(reader.ReadByte() != 0);
    case BT_UINT8: return Number(reader.ReadByte());
    case BT_INT8: return Number(int8_t(reader.ReadByte()));
    case BT_UINT16: return Number(reader.ReadVarint16());
    case BT_UINT32: return Number(reader.ReadVarint32());
    case BT_UINT64: return Number(reader.ReadVarint64());
    case BT_INT16: return Number(reader.template ReadZigzag<int16_t>());
    case BT_INT32: return Number(reader.template ReadZigzag<int32_t>());
    case BT_INT64: return Number(reader.template ReadZigzag<int64_t>());
    case BT_FLOAT: return Number(reader.ReadFloat());
    case BT_DOUBLE: return Number(reader.ReadDouble());
    default: throw CoreException("Not a number type");
  }
}

// A field is nearly always written with its own type, so that case is read
// inline and only the others go through the conversion.
template <typename Reader, typename Number>
Number cb_read_number(Reader& reader, BondDataType wire) {
  if constexpr (std::is_same_v<Number, double>) {
    if (wire == BT_DOUBLE) [[likely]] return reader.ReadDouble();
  } else if constexpr (std::is_same_v<Number, int32_t>) {
    if (wire == BT_INT32) [[likely]] return reader.template ReadZigzag<int32_t>();
  } else if constexpr (std::is_same_v<Number, int64_t>) {
    if (wire == BT_INT64) [[likely]] return reader.template ReadZigzag<int64_t>();
  } else if constexpr (std::is_same_v<Number, uint32_t>) {
    if (wire == BT_UINT32) [[likely]] return reader.ReadVarint32();
  }
  return cb_convert_number<Reader, Number>(reader, wire);
}

// What a vector reserves on the strength of its declared count alone. The
// count is known to fit in the input at one byte or so per element, but an
// element in memory can be a hundred times that: beyond this the vector grows
// only as elements are actually read, so memory follows what arrived.
inline constexpr uint32_t max_upfront_bytes = 64 * 1024;

// Reads `count` elements into a vector, replacing what it held. Byte and
// floating-point arrays of the exact wire type are copied in one go, once
// their bytes are known to be there.
template <typename Reader, typename E, typename A>
void cb_read_vector(Reader& reader, BondDataType element, uint32_t count, std::vector<E, A>& out,
                    int depth) {
  if constexpr (std::is_arithmetic_v<E> && !std::is_same_v<E, bool> &&
                (sizeof(E) == 1 || std::is_floating_point_v<E>)) {
    if (element == type_id<E>()) {
      const uint8_t* bytes = reader.GetBuffer().Take(count * uint32_t(sizeof(E)));
      out.resize(count);
      if (count) std::memcpy(out.data(), bytes, count * sizeof(E));
      return;
    }
  }
  out.clear();
  out.reserve(std::min<uint32_t>(count, std::max<uint32_t>(1, max_upfront_bytes / sizeof(E))));
  for (uint32_t i = 0; i < count; ++i) {
    if constexpr (std::is_same_v<E, bool>) {
      bool flag = false;
      cb_read_value(reader, element, flag, depth);
      out.push_back(flag);
    } else {
      cb_read_value(reader, element, out.emplace_back(), depth);
    }
  }
}

template <typename Reader, typename X>
void cb_read_value(Reader& reader, BondDataType wire, X& value, int depth) {
  if constexpr (std::is_arithmetic_v<X>) {
    value = cb_read_number<Reader, X>(reader, wire);
  } else if constexpr (std::is_enum_v<X>) {
    value = static_cast<X>(cb_read_number<Reader, int32_t>(reader, wire));
  } else if constexpr (std::is_same_v<X, std::string>) {
    reader.ReadString(value);
  } else if constexpr (std::is_same_v<X, std::wstring>) {
    reader.ReadWString(value);
  } else if constexpr (is_vector_v<X> || is_set_v<X> || is_nullable_v<X> || is_blob_v<X> ||
                       is_uuid_v<X>) {
    depth = enter_level(depth);
    uint32_t count;
    BondDataType element;
    reader.ReadContainerBegin(count, element);
    if constexpr (is_blob_v<X>) {
      if (element != BT_INT8) return cb_skip_elements(reader, element, count, depth);
      const uint8_t* bytes = reader.GetBuffer().Take(count);
      value = blob(bytes, count);
    } else if constexpr (is_uuid_v<X>) {
      if (element != BT_UINT8) return cb_skip_elements(reader, element, count, depth);
      if (count != 16) throw std::runtime_error("A UUID has to be exactly 16 bytes.");
      std::memcpy(value.data, reader.GetBuffer().Take(16), 16);
    } else {
      using E = typename X::value_type;
      if (!accepts<E>(element)) return cb_skip_elements(reader, element, count, depth);
      if constexpr (is_vector_v<X>) {
        cb_read_vector(reader, element, count, value, depth);
      } else if constexpr (is_set_v<X>) {
        value.clear();
        for (uint32_t i = 0; i < count; ++i) {
          E item{};
          cb_read_value(reader, element, item, depth);
          value.insert(value.end(), std::move(item));
        }
      } else {
        // A nullable holds at most one element; any further ones are dropped.
        if (count == 0) return value.reset();
        cb_read_value(reader, element, value.set(), depth);
        cb_skip_elements(reader, element, count - 1, depth);
      }
    }
  } else if constexpr (is_map_v<X>) {
    using K = typename X::key_type;
    using V = typename X::mapped_type;
    depth = enter_level(depth);
    uint32_t count;
    BondDataType key_type, value_type;
    reader.ReadMapBegin(count, key_type, value_type);
    if (!accepts<K>(key_type) || !accepts<V>(value_type)) {
      for (uint32_t i = 0; i < count; ++i) {
        cb_skip(reader, key_type, depth);
        cb_skip(reader, value_type, depth);
      }
      return;
    }
    value.clear();
    for (uint32_t i = 0; i < count; ++i) {
      K key{};
      cb_read_value(reader, key_type, key, depth);
      V item{};
      cb_read_value(reader, value_type, item, depth);
      // Writers emit keys in ascending order, so the end is the right hint
      // and each insert costs one key comparison instead of a search.
      value.insert_or_assign(value.end(), std::move(key), std::move(item));
    }
  } else if constexpr (is_bonded_v<X>) {
    uint32_t start = reader.GetBuffer().position();
    cb_skip(reader, BT_STRUCT, depth);
    value = X(reader.GetBuffer().Slice(start), reader.version());
  } else {
    cb_read_struct(reader, value, depth);
  }
}

// Reads the levels of T (base first). Returns the terminator of the last
// level read: BT_STOP when the writer's struct had no more levels (then the
// remaining, more derived levels keep their values), BT_STOP_BASE when it has
// more.
template <typename Reader, typename T>
BondDataType cb_read_levels(Reader& reader, T& object, int depth) {
  if constexpr (has_base_v<T>) {
    if (cb_read_levels(reader, static_cast<typename T::Schema::base&>(object), depth) == BT_STOP)
      return BT_STOP;
  }
  for (;;) {
    BondDataType type;
    uint16_t id;
    reader.ReadFieldBegin(type, id);
    if (type == BT_STOP || type == BT_STOP_BASE) return type;
    bool known = visit_field<T>(id, [&](const auto& field) {
      using F = field_t<decltype(field)>;
      using X = typename F::value_type;
      auto& value = object.*F::member;
      if constexpr (is_maybe_v<X>) {
        using V = typename X::value_type;
        if (!accepts<V>(type)) return cb_skip(reader, type, depth);
        cb_read_value(reader, type, value.set_value(), depth);
      } else {
        if (!accepts<X>(type)) return cb_skip(reader, type, depth);
        cb_read_value(reader, type, value, depth);
      }
    });
    if (!known) cb_skip(reader, type, depth);
  }
}

template <typename Reader, typename T>
void cb_read_struct(Reader& reader, T& object, int depth) {
  depth = enter_level(depth);
  reader.ReadStructBegin();
  // Levels the writer had beyond the reader's most derived one are skipped.
  BondDataType end = cb_read_levels(reader, object, depth);
  while (end == BT_STOP_BASE) end = cb_skip_fields(reader, depth);
}

}  // namespace bond::detail
