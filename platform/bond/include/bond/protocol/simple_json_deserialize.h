// Reading Simple JSON into objects. Members are matched by name (JsonName
// attribute first); unknown names are skipped and missing ones keep what the
// object held. A value of the wrong JSON kind for its field is an error, not
// silently dropped, since JSON comes from people and scripts.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <bond/core/bonded.h>
#include <bond/core/detail/fields.h>
#include <bond/core/traits.h>
#include <bond/protocol/compact_binary_deserialize.h>
#include <bond/protocol/simple_json_reader.h>
#include <bond/protocol/simple_json_serialize.h>

namespace bond::detail {

// Declared ahead because reading members and elements recurses back into it.
template <typename Reader, typename X>
void json_read_value(Reader& reader, X& value, int depth);

template <typename Integer, typename Reader>
bool json_read_integer(Reader& reader, Integer& value) {
  bool integral;
  // ReadNumber has already checked the JSON grammar. A token with a fraction or exponent, such as
  // "2.0" or "1e3", is rejected here even when its value is whole.
  std::string_view text = reader.ReadNumber(integral);
  if (!integral) return false;
  // from_chars must use the whole token and fit the type. "300" for uint8_t gives
  // result_out_of_range, and "-1" for any unsigned type stops at the minus sign, so both return
  // false.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

template <typename Integer, typename Reader>
Integer json_read_integer_or_fail(Reader& reader) {
  Integer value{};
  // Even on failure the number has been consumed. Fail throws, so the zero is never returned.
  if (!json_read_integer(reader, value)) reader.Fail("expected an integer in range");
  return value;
}

template <typename Real, typename Reader>
Real json_read_real(Reader& reader) {
  // JSON has no literal for NaN or the infinities, so they are accepted as these three exact
  // strings. Any other string is an error.
  if (reader.Peek() == '"') {
    std::string text;
    reader.ReadString(text);
    if (text == "NaN") return std::numeric_limits<Real>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<Real>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<Real>::infinity();
    reader.Fail("expected a number");
  }
  bool integral;
  std::string_view text = reader.ReadNumber(integral);
  Real value{};
  // An integral token such as "5" is parsed here as a floating value too.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For example, "1e400" read as a double.
  if (error == std::errc::result_out_of_range) reader.Fail("number out of range");
  if (error != std::errc() || end != text.data() + text.size()) reader.Fail("expected a number");
  return value;
}

template <typename Reader>
int json_enter(Reader& reader, int depth, char open) {
  // The depth is checked before the bracket is consumed, so the failure offset points at the
  // bracket that goes one level too deep.
  if (depth >= max_nesting_depth) reader.Fail("nesting too deep");
  reader.Expect(open);
  return depth + 1;
}

// Matches one member name against the fields of T's levels; false if none
// has that name.
template <typename Reader, typename T>
bool json_read_member(Reader& reader, T& object, const std::string& key, int depth) {
  // Base levels are searched first, so when a base and a derived level share a member name, the
  // base field gets the value.
  if constexpr (has_base_v<T>) {
    if (json_read_member(reader, static_cast<typename T::Schema::base&>(object), key, depth))
      return true;
  }
  bool found = false;
  for_each_field<T>([&](const auto& field) {
    using F = field_t<decltype(field)>;
    // Once found is set, the remaining fields are still visited but return at once, so at most one
    // field reads the value.
    if (found || key != json_name(field)) return;
    found = true;
    auto& value = object.*F::member;
    // A maybe member reads into what set_value() returns, so a member present in the JSON always
    // leaves the maybe holding a value.
    if constexpr (is_maybe_v<typename F::value_type>) json_read_value(reader, value.set_value(), depth);
    else json_read_value(reader, value, depth);
  });
  return found;
}

template <typename Reader, typename X>
void json_read_value(Reader& reader, X& value, int depth) {
  if constexpr (std::is_same_v<X, bool>) {
    if (reader.ReadLiteral("true")) value = true;
    else if (reader.ReadLiteral("false")) value = false;
    else reader.Fail("expected true or false");
  } else if constexpr (std::is_integral_v<X>) {
    value = json_read_integer_or_fail<X>(reader);
  } else if constexpr (std::is_enum_v<X>) {
    // Enums are read as int32 numbers, not by name.
    value = static_cast<X>(json_read_integer_or_fail<int32_t>(reader));
  } else if constexpr (std::is_floating_point_v<X>) {
    value = json_read_real<X>(reader);
  } else if constexpr (std::is_same_v<X, std::string>) {
    reader.ReadString(value);
  } else if constexpr (std::is_same_v<X, std::wstring>) {
    // The text has already been checked as UTF-8 by ReadString, and is decoded one code point at a
    // time into the wide string.
    std::string utf8;
    reader.ReadString(utf8);
    value.clear();
    auto p = reinterpret_cast<const unsigned char*>(utf8.data());
    auto end = p + utf8.size();
    while (p < end) append_code_point(char32_t(decode_utf8(p, end)), value);
  } else if constexpr (is_vector_v<X> || is_set_v<X>) {
    depth = json_enter(reader, depth, '[');
    // The container is cleared first, so the JSON replaces what it held instead of adding to it.
    // Each element starts from its default value.
    value.clear();
    bool first = true;
    while (reader.NextItem(']', first)) {
      typename X::value_type element{};
      json_read_value(reader, element, depth);
      // Inserting at end() appends for a vector and, for a set, drops duplicates.
      value.insert(value.end(), std::move(element));
    }
  } else if constexpr (is_map_v<X>) {
    // A map is a flat array that alternates key and value, as in [1, "a", 2, "b"]. Keys are read
    // like any other value. A repeated key keeps its last value through insert_or_assign.
    depth = json_enter(reader, depth, '[');
    value.clear();
    bool first = true;
    while (reader.NextItem(']', first)) {
      typename X::key_type key{};
      json_read_value(reader, key, depth);
      if (!reader.Consume(',')) reader.Fail("a map needs a value after each key");
      typename X::mapped_type item{};
      json_read_value(reader, item, depth);
      value.insert_or_assign(std::move(key), std::move(item));
    }
  } else if constexpr (is_nullable_v<X>) {
    // Both null and [] clear the nullable, and [x] sets it. A second element fails.
    if (reader.ReadLiteral("null")) return value.reset();
    depth = json_enter(reader, depth, '[');
    bool first = true;
    if (!reader.NextItem(']', first)) return value.reset();
    json_read_value(reader, value.set(), depth);
    if (reader.NextItem(']', first)) reader.Fail("a nullable holds at most one value");
  } else if constexpr (is_blob_v<X>) {
    // Each element must fit int8_t, so the range is -128 to 127, and the bytes keep that signed
    // form.
    depth = json_enter(reader, depth, '[');
    std::string bytes;
    bool first = true;
    while (reader.NextItem(']', first)) bytes.push_back(char(json_read_integer_or_fail<int8_t>(reader)));
    value = blob(bytes.data(), uint32_t(bytes.size()));
  } else if constexpr (is_uuid_v<X>) {
    // Same rules as the binary form: 16 byte values make the UUID, another
    // count of byte values is an error, and an array of anything else is
    // dropped and the UUID kept.
    depth = json_enter(reader, depth, '[');
    std::string bytes;
    bool bytes_only = true;
    bool first = true;
    while (reader.NextItem(']', first)) {
      char c = reader.Peek();
      // Only a token that starts like a number is read as a byte. An integer from 0 to 255 is
      // kept. A negative, fractional or larger number is still consumed, but it marks the array as
      // not all bytes.
      if (c == '-' || (c >= '0' && c <= '9')) {
        uint8_t byte = 0;
        if (json_read_integer(reader, byte) && bytes_only) bytes.push_back(char(byte));
        else bytes_only = false;
      } else {
        bytes_only = false;
        // A non-number element is skipped, though it is still checked as JSON.
        reader.SkipValue(depth);
      }
    }
    if (!bytes_only) return;
    if (bytes.size() != 16) throw std::runtime_error("A UUID has to be exactly 16 bytes.");
    std::memcpy(value.data, bytes.data(), 16);
  } else if constexpr (is_bonded_v<X>) {
    // A bonded field is read as an ordinary object of its value type, then wrapped.
    typename X::value_type object{};
    json_read_value(reader, object, depth);
    value = X(std::move(object));
  } else {
    // Members may come in any order. A repeated name reads into the same field again.
    depth = json_enter(reader, depth, '{');
    bool first = true;
    std::string key;
    while (reader.NextItem('}', first)) {
      reader.ReadString(key);
      reader.Expect(':');
      // An unknown member's value is skipped, but it must still be valid JSON within the nesting
      // limit.
      if (!json_read_member(reader, value, key, depth)) reader.SkipValue(depth);
    }
  }
}

}  // namespace bond::detail
