// The parsed form of a schema file. The parser fills in what is written; the
// resolver then links every TypeRef to what it names, so that the generators
// never look a name up themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace bondc {

struct Declaration;
struct SchemaFile;

enum class TypeKind {
  Unresolved,
  Bool, Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, UInt64, Float, Double,
  String, WString, Blob,
  List, Vector, Set, Map, Nullable, Bonded,
  Declared,  // a struct, enum or alias; see TypeRef::declaration
  Parameter  // a generic parameter of the enclosing struct or alias
};

struct TypeRef {
  Location location;
  std::string name;  // as written, with dots: "int32", "list", "a.b.C", "T"
  std::vector<TypeRef> arguments;

  TypeKind kind = TypeKind::Unresolved;
  const Declaration* declaration = nullptr;

  std::string spelling() const;  // "map<string, a.b.C>", for messages
};

struct Attribute {
  Location location;
  std::string name;
  std::string value;
};

struct DefaultValue {
  enum class Kind { Integer, Float, String, WideString, Identifier };
  Location location;
  Kind kind = Kind::Integer;
  std::string text;  // Integer/Float: as written; String: bytes; Identifier: the name
  std::u32string wide;
  bool negative = false;
  uint64_t magnitude = 0;
  bool is_nothing() const { return kind == Kind::Identifier && text == "nothing"; }
};

enum class Modifier { Optional, Required, RequiredOptional };

struct Field {
  Location location;  // of the name
  std::vector<Attribute> attributes;
  Location id_location;
  uint64_t id = 0;  // range-checked by the resolver, so that the message can name it
  bool id_negative = false;
  Modifier modifier = Modifier::Optional;
  TypeRef type;
  std::string name;
  std::optional<DefaultValue> default_value;
};

struct EnumConstant {
  Location location;
  std::string name;
  std::optional<DefaultValue> explicit_value;  // always an Integer
  int32_t value = 0;                           // set by the resolver
};

struct Method {
  Location location;
  std::vector<Attribute> attributes;
  std::optional<TypeRef> result;     // empty: void, a one-way event
  std::string name;
  std::optional<TypeRef> parameter;  // empty: no parameter (or "void")
};

enum class DeclarationKind { Struct, Enum, Alias, Service };

struct Declaration {
  explicit Declaration(DeclarationKind k) : kind(k) {}
  virtual ~Declaration() = default;

  DeclarationKind kind;
  Location location;  // of the name
  std::string name;
  std::vector<Attribute> attributes;
  const SchemaFile* file = nullptr;

  std::string qualified_name() const;  // "a.b.Name"
};

struct StructDecl : Declaration {
  StructDecl() : Declaration(DeclarationKind::Struct) {}
  std::vector<std::string> parameters;  // generic parameters; constraints are dropped
  std::optional<TypeRef> base;
  std::vector<Field> fields;  // in source order
};

struct EnumDecl : Declaration {
  EnumDecl() : Declaration(DeclarationKind::Enum) {}
  std::vector<EnumConstant> constants;
};

struct AliasDecl : Declaration {
  AliasDecl() : Declaration(DeclarationKind::Alias) {}
  std::vector<std::string> parameters;
  TypeRef type;
};

struct ServiceDecl : Declaration {
  ServiceDecl() : Declaration(DeclarationKind::Service) {}
  std::vector<Method> methods;
};

struct Import {
  Location location;
  std::string path;  // as written
  const SchemaFile* file = nullptr;  // set by the loader
};

struct SchemaFile {
  std::string path;  // as given on the command line or found for an import
  std::vector<Import> imports;
  std::vector<std::string> namespace_parts;
  std::vector<std::unique_ptr<Declaration>> declarations;  // in source order
};

}  // namespace bondc
