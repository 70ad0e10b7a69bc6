// Compile-time description of a Bond struct, shared by the schema compiler's
// output and the runtime's readers and writers.
//
// For every schema struct bondc emits the C++ struct with its fields as public
// members (initialised to the schema defaults), a defaulted operator==, and an
// out-of-line nested `Schema`:
//
//   struct ElementResult {
//     int32_t element = 0;
//     int32_t lc = 0;
//     bool operator==(const ElementResult&) const = default;
//     struct Schema;
//   };
//   struct ElementResult::Schema {
//     using base = bond::no_base;                 // or the base struct's type
//     static constexpr bond::Attribute lc_attributes[] = {{"DbForeignKey", "Loadcase.number"}};
//     static constexpr bond::StructMetadata metadata{
//         "ElementResult", "tessarin.model.fea.ElementResult", {}};
//     static constexpr auto fields = std::make_tuple(
//         bond::Field<0, &ElementResult::element>{"element"},
//         bond::Field<1, &ElementResult::lc>{"lc", lc_attributes});
//   };
//
// Invariants the runtime relies on:
//  - `fields` lists the struct's own fields (never the base's) in ascending id
//    order;
//  - a default-constructed struct holds every field's schema default, so "equal
//    to the default" means "equal to the member of a default-constructed object";
//  - a struct derives publicly from its base struct, and `Schema::base` names it.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace bond {

enum class Modifier : uint8_t { Optional, Required, RequiredOptional };

struct Attribute {
  const char* name;
  const char* value;
};

// A struct's name in its metadata: a string literal that behaves like the
// const std::string programs expect there (compared by content, converted,
// joined, printed), and stays usable in constant expressions.
class MetadataName {
 public:
  constexpr MetadataName(const char* text) : text_(text) {}

  constexpr const char* c_str() const { return text_.data(); }
  constexpr const char* data() const { return text_.data(); }
  constexpr size_t size() const { return text_.size(); }
  constexpr size_t length() const { return text_.size(); }
  constexpr bool empty() const { return text_.empty(); }
  constexpr operator std::string_view() const { return text_; }
  operator std::string() const { return std::string(text_); }

  // One overload per kind of operand, each an exact match, so that none of
  // them is reached through another's conversion.
  friend constexpr bool operator==(MetadataName a, MetadataName b) { return a.text_ == b.text_; }
  friend constexpr bool operator==(MetadataName a, const char* b) { return a.text_ == b; }
  friend constexpr bool operator==(MetadataName a, std::string_view b) { return a.text_ == b; }
  friend std::string operator+(const std::string& a, MetadataName b) { return a + std::string(b.text_); }
  friend std::string operator+(MetadataName a, const std::string& b) { return std::string(a.text_) + b; }
  friend std::ostream& operator<<(std::ostream& out, MetadataName name) { return out << name.text_; }

 private:
  std::string_view text_;  // points into a string literal, nul-terminated
};

struct StructMetadata {
  MetadataName name;
  MetadataName qualified_name;
  std::span<const Attribute> attributes;
};

// Marks a struct without a base in `Schema::base`.
struct no_base {};

template <typename MemberPtr>
struct member_pointer_traits;

template <typename Class, typename Value>
struct member_pointer_traits<Value Class::*> {
  using class_type = Class;
  using value_type = Value;
};

template <uint16_t Id, auto Member, Modifier Mod = Modifier::Optional>
struct Field {
  using struct_type = typename member_pointer_traits<decltype(Member)>::class_type;
  using value_type = typename member_pointer_traits<decltype(Member)>::value_type;
  static constexpr uint16_t id = Id;
  static constexpr auto member = Member;
  static constexpr Modifier modifier = Mod;

  const char* name;
  std::span<const Attribute> attributes = {};
};

template <typename T>
concept BondStruct = requires {
  typename T::Schema;
  typename T::Schema::base;
  T::Schema::fields;
  T::Schema::metadata;
};

template <typename T>
constexpr bool has_base_v = !std::is_same_v<typename T::Schema::base, no_base>;

}  // namespace bond
