/*
 * Maps schema names to C++ spellings. One reserved-word set decides the trailing underscore. The
 * namespace, qualified-name and enum-constant helpers all go through cpp_name, so every generated
 * reference matches the generated declaration.
 */
#include "cpp_names.h"

#include <set>

namespace bondc {

std::string cpp_name(const std::string& schema_name) {
  static const std::set<std::string> kReserved = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
      "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
      "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
      "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
      "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
      "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
      "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
      "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
      "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "Schema"};
  // The check is exact and case-sensitive: "default" becomes "default_", "Default" stays as it is.
  return kReserved.count(schema_name) ? schema_name + "_" : schema_name;
}

std::string cpp_namespace(const SchemaFile& file) {
  std::string text;
  // Each part is renamed on its own, so namespace a.class.b becomes "a::class_::b". A file with no
  // namespace parts gives "".
  for (const std::string& part : file.namespace_parts) text += (text.empty() ? "" : "::") + cpp_name(part);
  return text;
}

std::string cpp_qualified_name(const Declaration& declaration) {
  // The leading "::" makes the name resolve from the global namespace, whatever namespace the
  // generated code sits in.
  return "::" + cpp_namespace(*declaration.file) + "::" + cpp_name(declaration.name);
}

std::string cpp_enum_constant(const EnumDecl& declaration, const std::string& constant) {
  // For enum Color in namespace a.b with constant Red, this gives
  // "::a::b::_bond_enumerators::Color::Red". Both the enum and the constant pass through cpp_name.
  return "::" + cpp_namespace(*declaration.file) + "::" + kEnumeratorsNamespace + "::" +
         cpp_name(declaration.name) + "::" + cpp_name(constant);
}

}  // namespace bondc
