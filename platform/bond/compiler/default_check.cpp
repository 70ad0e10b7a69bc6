/*
 * Decides whether a field's schema default suits its type, working on underlying(declared) while
 * messages quote the declared spelling. Each type family accepts particular default kinds: bool
 * takes only the identifiers true and false, integers take an integer inside the type's bit range,
 * and float and double take any number that converts to a finite value. Strings and wide strings
 * take their own literal kinds, enums take one of their constant names, and every other type takes
 * only nothing. The function returns no value when the default fits and the error text otherwise.
 */
#include "default_check.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "resolver.h"

namespace bondc {
namespace {

struct IntegerRange {
  bool is_signed;
  int bits;
};

// Every kind not listed falls to unsigned 64 bits.
IntegerRange range_of(TypeKind kind) {
  switch (kind) {
    case TypeKind::Int8: return {true, 8};
    case TypeKind::Int16: return {true, 16};
    case TypeKind::Int32: return {true, 32};
    case TypeKind::Int64: return {true, 64};
    case TypeKind::UInt8: return {false, 8};
    case TypeKind::UInt16: return {false, 16};
    case TypeKind::UInt32: return {false, 32};
    default: return {false, 64};
  }
}

bool fits(const DefaultValue& value, TypeKind kind) {
  IntegerRange range = range_of(kind);
  if (!range.is_signed) {
    // A negative value fits an unsigned type only as -0.
    if (value.negative) return value.magnitude == 0;
    // 64-bit unsigned skips the shift, since shifting a 64-bit value by 64 is undefined. Example:
    // UInt8 gives (1 << 8) - 1 = 255, so 255 fits and 256 does not.
    return range.bits == 64 || value.magnitude <= (uint64_t{1} << range.bits) - 1;
  }
  // Example: Int8 gives a limit of 128, so -128 fits but 128 does not. Int64 shifts by 63, which
  // stays in range.
  uint64_t limit = uint64_t{1} << (range.bits - 1);  // |min|; max is one less
  return value.negative ? value.magnitude <= limit : value.magnitude < limit;
}

bool is_finite_for(const DefaultValue& value, TypeKind kind) {
  // errno is cleared first so that a stale ERANGE from an earlier call is not taken as this
  // conversion's. Example: 1e39 overflows float but fits double.
  errno = 0;
  if (kind == TypeKind::Float) return std::isfinite(std::strtof(value.text.c_str(), nullptr)) && errno != ERANGE;
  return std::isfinite(std::strtod(value.text.c_str(), nullptr)) && errno != ERANGE;
}

std::string quoted(const TypeRef& type) { return "'" + type.spelling() + "'"; }

}  // namespace

std::optional<std::string> check_default(const TypeRef& declared, const DefaultValue& value) {
  const TypeRef& type = underlying(declared);
  using Kind = DefaultValue::Kind;
  // Struct, nullable and bonded fields must not default to nothing; any other type may.
  if (value.is_nothing()) {
    bool is_struct = type.kind == TypeKind::Declared && type.declaration->kind == DeclarationKind::Struct;
    if (is_struct || type.kind == TypeKind::Nullable || type.kind == TypeKind::Bonded) {
      return "a field of type " + quoted(declared) + " cannot default to nothing";
    }
    return std::nullopt;
  }
  if (type.kind == TypeKind::Bool) {
    // Only the identifiers are accepted, so 1 or a quoted "true" is rejected.
    if (value.kind == Kind::Identifier && (value.text == "true" || value.text == "false")) return std::nullopt;
    return "the default of a bool field must be true or false";
  }
  if (is_integer(type.kind)) {
    if (value.kind != Kind::Integer) return "the default of " + quoted(declared) + " field must be an integer";
    if (!fits(value, type.kind)) return "default value " + value.text + " is out of range for " + quoted(declared);
    return std::nullopt;
  }
  if (type.kind == TypeKind::Float || type.kind == TypeKind::Double) {
    // Integer literals are allowed for floating fields, so = 3 on a double passes.
    if (value.kind != Kind::Integer && value.kind != Kind::Float) {
      return "the default of " + quoted(declared) + " field must be a number";
    }
    if (!is_finite_for(value, type.kind)) return "default value " + value.text + " is out of range for " + quoted(declared);
    return std::nullopt;
  }
  if (type.kind == TypeKind::String) {
    if (value.kind == Kind::String) return std::nullopt;
    return "the default of a string field must be a string in quotes";
  }
  if (type.kind == TypeKind::WString) {
    if (value.kind == Kind::WideString) return std::nullopt;
    return "the default of a wstring field must be a wide string (L\"...\")";
  }
  // Matching is by constant name only, so a numeric default such as 0 on an enum field is
  // rejected.
  if (type.kind == TypeKind::Declared && type.declaration->kind == DeclarationKind::Enum) {
    const auto& declaration = static_cast<const EnumDecl&>(*type.declaration);
    if (value.kind == Kind::Identifier) {
      for (const EnumConstant& constant : declaration.constants) {
        if (constant.name == value.text) return std::nullopt;
      }
      return "'" + value.text + "' is not a constant of enum '" + declaration.name + "'";
    }
    return "the default of an enum field must be one of its constants";
  }
  // Reached by any remaining type, for instance a list field.
  return "a field of type " + quoted(declared) + " takes no default other than nothing";
}

}  // namespace bondc
