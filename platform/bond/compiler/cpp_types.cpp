/*
 * Renders resolved TypeRefs and field defaults as C++ text for the generators. type() recurses
 * through template arguments. It maps built-ins through a switch, declared names to their full
 * qualified name, and generic parameters through cpp_name. member_type and initializer build on it
 * for fields and consult the --using overrides by alias name. default_literal picks an integer,
 * floating, string or enum spelling from the underlying type. The escapers at the end make
 * arbitrary bytes and code points representable inside a narrow or wide literal.
 */
#include "cpp_types.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "cpp_names.h"
#include "resolver.h"

namespace bondc {
namespace {

// Container kinds give only the template name; CppTypes::type appends the arguments. type()
// handles Declared and Parameter itself, so only an unresolved reference could get null here.
const char* builtin_cpp_type(TypeKind kind) {
  switch (kind) {
    case TypeKind::Bool: return "bool";
    case TypeKind::Int8: return "::std::int8_t";
    case TypeKind::Int16: return "::std::int16_t";
    case TypeKind::Int32: return "::std::int32_t";
    case TypeKind::Int64: return "::std::int64_t";
    case TypeKind::UInt8: return "::std::uint8_t";
    case TypeKind::UInt16: return "::std::uint16_t";
    case TypeKind::UInt32: return "::std::uint32_t";
    case TypeKind::UInt64: return "::std::uint64_t";
    case TypeKind::Float: return "float";
    case TypeKind::Double: return "double";
    case TypeKind::String: return "::std::string";
    case TypeKind::WString: return "::std::wstring";
    case TypeKind::Blob: return "::bond::blob";
    case TypeKind::List:
    case TypeKind::Vector: return "::std::vector";
    case TypeKind::Set: return "::std::set";
    case TypeKind::Map: return "::std::map";
    case TypeKind::Nullable: return "::bond::nullable";
    case TypeKind::Bonded: return "::bond::bonded";
    default: return nullptr;
  }
}

// The shortest text that reads back as the same value, so that the default
// in C++ is exactly the value the schema's literal denotes in that type.
template <typename Number>
std::string exact_floating_literal(Number value) {
  char buffer[64];
  // Without a precision, to_chars gives the shortest form that reads back exactly, so 0.1 stays
  // "0.1" rather than "0.10000000000000001".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // "2.5" and "1e+20" already read as floating. "3" becomes "3.0", so that it is not an integer
  // literal and a "f" suffix can follow it.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string integer_literal(const DefaultValue& value, TypeKind kind) {
  // Negative 2^63 fits Int64 only as its minimum. Written as 9223372036854775808LL, the literal
  // would not fit long long before the minus applied.
  if (kind == TypeKind::Int64 && value.negative && value.magnitude == uint64_t{1} << 63) {
    return "(-9223372036854775807LL - 1)";  // the positive half has no literal of its own
  }
  // A negative zero prints as "0". Only the 64-bit kinds get a suffix; narrower integer types take
  // the plain literal.
  std::string text = (value.negative && value.magnitude != 0 ? "-" : "") + std::to_string(value.magnitude);
  if (kind == TypeKind::UInt64) text += "ULL";
  if (kind == TypeKind::Int64) text += "LL";
  return text;
}

}  // namespace

// Overrides are keyed by the alias's bare name, not its qualified name, so same-named aliases in
// different namespaces share one mapping.
const std::string* CppTypes::override_for(const AliasDecl& alias) const {
  auto found = overrides_.find(alias.name);
  return found == overrides_.end() ? nullptr : &found->second;
}

std::string CppTypes::type(const TypeRef& type) const {
  std::string text;
  if (type.kind == TypeKind::Parameter) {
    text = cpp_name(type.name);
  } else if (type.kind == TypeKind::Declared) {
    text = cpp_qualified_name(*type.declaration);
  } else {
    text = builtin_cpp_type(type.kind);
  }
  if (type.arguments.empty()) return text;
  text += '<';
  for (size_t i = 0; i < type.arguments.size(); ++i) text += (i ? ", " : "") + this->type(type.arguments[i]);
  return text + '>';
}

std::string CppTypes::member_type(const Field& field) const {
  // A default of "nothing" makes the member a bond::maybe, and initializer then gives it no
  // initializer.
  if (field.default_value && field.default_value->is_nothing()) return "::bond::maybe<" + type(field.type) + ">";
  return type(field.type);
}

std::string CppTypes::initializer(const Field& field) const {
  if (field.default_value && field.default_value->is_nothing()) return "";
  // A type put in by --using may be trivial (a UUID is 16 plain bytes), so it
  // is value-initialised rather than left to its own constructor.
  for (const TypeRef* hop = &field.type; hop->kind == TypeKind::Declared &&
                                         hop->declaration->kind == DeclarationKind::Alias;) {
    const auto& alias = static_cast<const AliasDecl&>(*hop->declaration);
    if (override_for(alias)) return "{}";
    hop = &alias.type;
  }
  const TypeRef& real = underlying(field.type);
  // Results start with " = ", are "{}", or are empty, so they append directly after the member
  // name: "x = 0" or "x{}". Empty leaves strings, containers and structs to their constructors.
  if (field.default_value) return " = " + default_literal(real, *field.default_value);
  switch (real.kind) {
    case TypeKind::Bool: return " = false";
    case TypeKind::Float: return " = 0.0f";
    case TypeKind::Double: return " = 0.0";
    case TypeKind::Parameter: return "{}";
    case TypeKind::Declared:
      return real.declaration->kind == DeclarationKind::Struct ? "" : "{}";  // enum or generic alias
    // Integer kinds get " = 0". Strings, blobs and containers get nothing.
    default: return is_integer(real.kind) ? " = 0" : "";
  }
}

std::string CppTypes::default_literal(const TypeRef& type, const DefaultValue& value) const {
  switch (type.kind) {
    case TypeKind::Bool: return value.text;
    // Parsing straight to float gives the float nearest the written text. The literal then carries
    // the "f" suffix, so "0.1" becomes "0.1f".
    case TypeKind::Float: return exact_floating_literal(std::strtof(value.text.c_str(), nullptr)) + "f";
    case TypeKind::Double: return exact_floating_literal(std::strtod(value.text.c_str(), nullptr));
    case TypeKind::String:
      // Construction from a plain literal would stop at the first NUL, so the length is passed
      // explicitly. The bytes a, NUL, b become ::std::string("a\000b", 3).
      if (value.text.find('\0') != std::string::npos) {
        return "::std::string(" + cpp_string_literal(value.text) + ", " + std::to_string(value.text.size()) + ")";
      }
      return cpp_string_literal(value.text);
    case TypeKind::WString:
      if (value.wide.find(U'\0') != std::u32string::npos) {
        return "::std::wstring(" + cpp_wide_string_literal(value.wide) + ", " + std::to_string(value.wide.size()) + ")";
      }
      return cpp_wide_string_literal(value.wide);
    case TypeKind::Declared:  // an enum, checked by the resolver
      // The constant is named through its own enum's namespace, using the identifier text of the
      // default.
      return cpp_enum_constant(static_cast<const EnumDecl&>(*type.declaration), value.text);
    // Every kind not matched above is an integer here; its value comes from magnitude and sign,
    // not from the written text.
    default: return integer_literal(value, type.kind);
  }
}

namespace {

// Printable ASCII stays as it is; everything else becomes an escape that
// cannot run into the next character (octal escapes stop after three digits).
void append_escaped(std::string& out, uint32_t c, bool wide) {
  if (c == '"' || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else {
    char buffer[16];
    // Narrow bytes 0x80 to 0xFF take octal, so byte 0xC3 becomes "\303". In wide text only control
    // characters below 0x80 do; anything from 0x80 up, such as U+00E9, becomes "\U000000E9".
    if (c < 0x100 && !(wide && c >= 0x80)) {
      std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
    } else {
      std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
    }
    out += buffer;
  }
}

}  // namespace

std::string cpp_string_literal(const std::string& bytes) {
  std::string out = "\"";
  // The unsigned char cast keeps bytes 0x80 to 0xFF at their value. A negative char would widen to
  // a huge number and fall into the \U branch instead.
  for (char c : bytes) append_escaped(out, static_cast<unsigned char>(c), false);
  return out + '"';
}

std::string cpp_wide_string_literal(const std::u32string& code_points) {
  // The L prefix makes each \U escape and printable character one wchar_t element of the literal.
  std::string out = "L\"";
  for (char32_t c : code_points) append_escaped(out, c, true);
  return out + '"';
}

}  // namespace bondc
