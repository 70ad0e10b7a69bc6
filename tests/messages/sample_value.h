// Builds, for any generated message type, a value in which every field
// differs from its schema default, down through bases, nested structs,
// containers, nullables and maybes. A round trip of such a value touches
// every field of the schema, so a field that a protocol drops or mangles
// shows up without a hand-written sample per message.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include <boost/uuid/uuid.hpp>

#include <bond/core/bond.h>

namespace messages_test {

template <typename T, template <typename...> class Template>
inline constexpr bool is_instance_v = false;
template <template <typename...> class Template, typename... Args>
inline constexpr bool is_instance_v<Template<Args...>, Template> = true;

template <typename T>
inline constexpr bool is_nullable_v = false;
template <typename T, bool Inline>
inline constexpr bool is_nullable_v<bond::nullable<T, Inline>> = true;

template <typename T>
concept Map = requires { typename T::key_type; typename T::mapped_type; };

template <typename T>
concept Set = !Map<T> && requires { typename T::key_type; };

template <typename T>
concept Sequence = requires(T c) { c.emplace_back(); };

// Printable ASCII, a quote, a backslash, a control character and a
// two-byte UTF-8 letter: what a text protocol must escape or pass through.
inline const std::string kSampleText = "a \"b\" \\c\n\x01 \xc3\xa9";

template <typename T>
void MakeDistinct(T& value);

template <typename T>
void MakeDistinctFields(T& value) {
  if constexpr (bond::has_base_v<T>) MakeDistinct(static_cast<typename T::Schema::base&>(value));
  std::apply([&](const auto&... field) { (MakeDistinct(value.*(field.member)), ...); },
             T::Schema::fields);
}

template <typename T>
void MakeDistinct(T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = !value;
  } else if constexpr (std::is_enum_v<T>) {
    value = static_cast<T>(static_cast<std::underlying_type_t<T>>(value) + 1);
  } else if constexpr (std::is_floating_point_v<T>) {
    value += 1.5;
  } else if constexpr (std::is_integral_v<T>) {
    value = static_cast<T>(value + 7);
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = kSampleText;
  } else if constexpr (std::is_same_v<T, bond::blob>) {
    // Bytes at both ends of the signed range, as a blob travels as int8.
    const uint8_t bytes[] = {0x00, 0x7f, 0x80, 0xff};
    value = bond::blob(bytes, sizeof bytes);
  } else if constexpr (std::is_same_v<T, boost::uuids::uuid>) {
    // Every byte different and half of them above 0x7f, so that order and
    // sign mistakes both show.
    for (uint8_t i = 0; i < 16; ++i) value.data[i] = static_cast<uint8_t>(0x0f + i * 0x11);
  } else if constexpr (is_nullable_v<T>) {
    MakeDistinct(value.set());
  } else if constexpr (is_instance_v<T, bond::maybe>) {
    MakeDistinct(value.set_value());
  } else if constexpr (Map<T>) {
    typename T::key_type key{};
    MakeDistinct(key);
    MakeDistinct(value[key]);
  } else if constexpr (Set<T>) {
    typename T::key_type element{};
    MakeDistinct(element);
    value.insert(element);
  } else if constexpr (Sequence<T>) {
    MakeDistinct(value.emplace_back());
  } else {
    static_assert(bond::BondStruct<T>, "no sample rule for this field type");
    MakeDistinctFields(value);
  }
}

template <typename T>
T SampleValue() {
  T value;
  MakeDistinct(value);
  return value;
}

}  // namespace messages_test
