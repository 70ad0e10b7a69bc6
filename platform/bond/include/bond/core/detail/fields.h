// Compile-time walks over a struct's schema fields.
#pragma once

#include <tuple>
#include <type_traits>

#include <bond/core/schema.h>

namespace bond::detail {

template <typename F>
using field_t = std::remove_cvref_t<F>;

template <typename T, typename Visit>
constexpr void for_each_field(Visit&& visit) {
  std::apply([&](const auto&... field) { (visit(field), ...); }, T::Schema::fields);
}

// Calls visit(field) for the field with this id; false if there is none.
// The comparisons are against constants, so the compiler turns the chain
// into a switch.
template <typename T, typename Visit>
constexpr bool visit_field(uint16_t id, Visit&& visit) {
  return std::apply(
      [&](const auto&... field) {
        return ((field_t<decltype(field)>::id == id ? (visit(field), true) : false) || ...);
      },
      T::Schema::fields);
}

template <typename T>
const T& default_object() {
  static const T object{};
  return object;
}

}  // namespace bond::detail
