// How schema types and defaults read in C++.
#pragma once

#include <map>
#include <string>

#include "ast.h"

namespace bondc {

// Alias name -> C++ type that replaces the alias's own definition (--using).
using AliasOverrides = std::map<std::string, std::string>;

class CppTypes {
 public:
  explicit CppTypes(const AliasOverrides& overrides) : overrides_(overrides) {}

  std::string type(const TypeRef& type) const;
  std::string member_type(const Field& field) const;  // maybe<> when the default is nothing
  // What follows the member name so that a default-constructed struct holds
  // the schema default: " = 1.5", "{}" or nothing for class types.
  std::string initializer(const Field& field) const;

  const std::string* override_for(const AliasDecl& alias) const;

 private:
  std::string default_literal(const TypeRef& type, const DefaultValue& value) const;

  const AliasOverrides& overrides_;
};

std::string cpp_string_literal(const std::string& bytes);
std::string cpp_wide_string_literal(const std::u32string& code_points);

}  // namespace bondc
