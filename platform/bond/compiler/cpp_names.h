// Schema names become C++ names. A schema name that C++ reserves (a keyword
// such as `default` or `class`, an alternative operator token such as `and`,
// or `Schema`, which every generated struct uses for its metadata) gets an
// underscore appended: field `default` becomes member `default_`. Metadata
// keeps the schema name, so the wire and JSON forms do not change.
#pragma once

#include <string>

#include "ast.h"

namespace bondc {

std::string cpp_name(const std::string& schema_name);

// "a::b::c" for namespace a.b.c.
std::string cpp_namespace(const SchemaFile& file);

// "::a::b::Name". Generated code always names declarations in full, so that a
// member called like a type cannot hide the type from later members.
std::string cpp_qualified_name(const Declaration& declaration);

// The namespace that holds one namespace per enum, named after the enum, with
// the enum and its constants in it (as Bond's own generated C++ has them).
inline constexpr const char* kEnumeratorsNamespace = "_bond_enumerators";

// "::a::b::_bond_enumerators::Color::kRed": a constant named through its own
// enum, never ambiguous.
std::string cpp_enum_constant(const EnumDecl& declaration, const std::string& constant);

}  // namespace bondc
