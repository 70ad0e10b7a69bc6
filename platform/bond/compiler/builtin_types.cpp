/*
 * Maps the schema language's built-in type names to their TypeKind and the number of type
 * arguments each takes. The table is built once, on first use.
 */
#include "builtin_types.h"

#include <map>

namespace bondc {

std::optional<BuiltinType> find_builtin_type(const std::string& name) {
  // Arity 0 marks a scalar, and map alone takes two arguments. Lookup is exact and case-sensitive,
  // so "Int32" or a dotted name is not found.
  static const std::map<std::string, BuiltinType> kTypes = {
      {"bool", {TypeKind::Bool, 0}},        {"int8", {TypeKind::Int8, 0}},
      {"int16", {TypeKind::Int16, 0}},      {"int32", {TypeKind::Int32, 0}},
      {"int64", {TypeKind::Int64, 0}},      {"uint8", {TypeKind::UInt8, 0}},
      {"uint16", {TypeKind::UInt16, 0}},    {"uint32", {TypeKind::UInt32, 0}},
      {"uint64", {TypeKind::UInt64, 0}},    {"float", {TypeKind::Float, 0}},
      {"double", {TypeKind::Double, 0}},    {"string", {TypeKind::String, 0}},
      {"wstring", {TypeKind::WString, 0}},  {"blob", {TypeKind::Blob, 0}},
      {"list", {TypeKind::List, 1}},        {"vector", {TypeKind::Vector, 1}},
      {"set", {TypeKind::Set, 1}},          {"map", {TypeKind::Map, 2}},
      {"nullable", {TypeKind::Nullable, 1}}, {"bonded", {TypeKind::Bonded, 1}},
  };
  auto found = kTypes.find(name);
  if (found == kTypes.end()) return std::nullopt;
  return found->second;
}

}  // namespace bondc
