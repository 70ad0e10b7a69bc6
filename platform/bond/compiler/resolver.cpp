/*
 * Checks the loaded schema files in three passes and binds every type reference to its
 * declaration. run() first records every declaration of every file under its qualified name. It
 * then checks each file's declarations, resolving type names against the files that file can reach
 * through imports and against the generic parameters of the struct or alias being checked. Last,
 * it orders each file's declarations. Problems are collected as diagnostics instead of stopping
 * the run, so one call reports them all. The pass changes the tree in place: type kinds,
 * declaration links, Unresolved marks and enum constant values.
 */
#include "resolver.h"

#include <algorithm>
#include <limits>
#include <map>
#include <regex>
#include <set>

#include "builtin_types.h"
#include "declaration_order.h"
#include "default_check.h"
#include "service_generator.h"

namespace bondc {

// Both tests are ranges over the TypeKind enumerator order, so any kind declared between the two
// bounds counts.
bool is_integer(TypeKind kind) { return kind >= TypeKind::Int8 && kind <= TypeKind::UInt64; }
bool is_scalar(TypeKind kind) { return kind >= TypeKind::Bool && kind <= TypeKind::Double; }

const TypeRef& underlying(const TypeRef& type) {
  const TypeRef* current = &type;
  // The hop limit only guards against alias cycles, which are reported apart.
  for (int hops = 0; hops < 64; ++hops) {
    if (current->kind != TypeKind::Declared || current->declaration->kind != DeclarationKind::Alias) break;
    const auto& alias = static_cast<const AliasDecl&>(*current->declaration);
    // A generic alias's target mentions its parameters, so following it would lose meaning. A
    // target marked Unresolved is how check_alias flags a cyclic alias.
    if (!alias.parameters.empty() || alias.type.kind == TypeKind::Unresolved) break;
    current = &alias.type;
  }
  return *current;
}

namespace {

// Produces the "file:line:column" text used in the "already defined at" messages.
std::string where(const Location& at) {
  return at.file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

bool is_struct(const TypeRef& type) {
  const TypeRef& real = underlying(type);
  return real.kind == TypeKind::Declared && real.declaration->kind == DeclarationKind::Struct;
}

class Resolver {
 public:
  explicit Resolver(LoadedSchemas& schemas) : schemas_(schemas) {}

  // All declarations are registered before any are checked, so a type may be used above its
  // declaration or from another file. visible_ and file_ must be set before a file's declarations
  // are checked, because resolve_name reads both.
  std::vector<Diagnostic> run() {
    for (const auto& file : schemas_.files) declare(*file);
    for (const auto& file : schemas_.files) {
      visible_ = visible_files(*file);
      file_ = file.get();
      for (const auto& declaration : file->declarations) check(*declaration);
    }
    for (const auto& file : schemas_.files) check_order(*file);
    return std::move(problems_);
  }

 private:
  void report(const Location& at, std::string message) { problems_.push_back({at, std::move(message)}); }

  // An enum constant belongs to its enum, not to the namespace: two enums may
  // both have a constant of one name, and a default names the constant of its
  // field's own enum type.
  void declare(const SchemaFile& file) {
    for (const auto& declaration : file.declarations) {
      // A declaration named like a built-in is not registered. An unqualified use of that name
      // resolves to the built-in anyway, since resolve_name tries built-ins first.
      if (find_builtin_type(declaration->name)) {
        report(declaration->location, "'" + declaration->name + "' is a built-in type name");
        continue;
      }
      // declarations_ spans all files, so clashes across files are caught too. The first
      // declaration is kept, and the message points the later one at it.
      auto [existing, inserted] = declarations_.emplace(declaration->qualified_name(), declaration.get());
      if (!inserted) {
        report(declaration->location,
               "'" + declaration->name + "' is already defined at " + where(existing->second->location));
      }
    }
  }

  // Imports are followed transitively: if a imports b and b imports c, c is visible from a. The
  // insert test keeps import cycles from looping.
  static std::set<const SchemaFile*> visible_files(const SchemaFile& file) {
    std::set<const SchemaFile*> visible{&file};
    std::vector<const SchemaFile*> pending{&file};
    while (!pending.empty()) {
      const SchemaFile* next = pending.back();
      pending.pop_back();
      for (const Import& import : next->imports) {
        if (visible.insert(import.file).second) pending.push_back(import.file);
      }
    }
    return visible;
  }

  void check(Declaration& declaration) {
    switch (declaration.kind) {
      case DeclarationKind::Struct: check_struct(static_cast<StructDecl&>(declaration)); break;
      case DeclarationKind::Enum: check_enum(static_cast<EnumDecl&>(declaration)); break;
      case DeclarationKind::Alias: check_alias(static_cast<AliasDecl&>(declaration)); break;
      case DeclarationKind::Service: check_service(static_cast<ServiceDecl&>(declaration)); break;
    }
  }

  void check_struct(StructDecl& declaration) {
    // While parameters_ is set, an unqualified name equal to one of the struct's generic
    // parameters resolves as a parameter; it is cleared before the next declaration.
    parameters_ = &declaration.parameters;
    // The struct check runs only if the base resolved, so an unknown base is reported once, not
    // twice.
    if (declaration.base && resolve(*declaration.base) && !is_struct(*declaration.base)) {
      report(declaration.base->location, "the base of '" + declaration.name + "' must be a struct");
    }
    std::map<uint64_t, const Field*> ids;
    std::map<std::string, const Field*> names;
    for (Field& field : declaration.fields) {
      // The parser keeps the id's sign apart from its magnitude, so both -1 and 70000 land here.
      // Out-of-range ids are not entered into ids, so they never also count as duplicates.
      if (field.id_negative || field.id > std::numeric_limits<uint16_t>::max()) {
        report(field.id_location, "field id " + std::string(field.id_negative ? "-" : "") +
                                      std::to_string(field.id) + " is out of range (0 to 65535)");
      } else if (auto [first, inserted] = ids.emplace(field.id, &field); !inserted) {
        report(field.id_location, "field id " + std::to_string(field.id) + " is already used by '" +
                                      first->second->name + "'");
      }
      if (auto [first, inserted] = names.emplace(field.name, &field); !inserted) {
        report(field.location, "field '" + field.name + "' is already defined at " + where(first->second->location));
      }
      // check_default needs a resolved type, so defaults of unresolved fields are not checked.
      if (resolve(field.type) && field.default_value) {
        if (auto problem = check_default(field.type, *field.default_value)) {
          report(field.default_value->location, *problem);
        }
      }
    }
    parameters_ = nullptr;
  }

  // Values run like C enums: each constant without a value is one more than the previous. For A, B
  // = 5, C the values are 0, 5 and 6.
  void check_enum(EnumDecl& declaration) {
    std::map<std::string, const EnumConstant*> names;
    int64_t next = 0;
    for (EnumConstant& constant : declaration.constants) {
      if (auto [first, inserted] = names.emplace(constant.name, &constant); !inserted) {
        report(constant.location, "'" + constant.name + "' is already defined at " + where(first->second->location));
      }
      if (constant.explicit_value) {
        const DefaultValue& value = *constant.explicit_value;
        // The int32 range is asymmetric: a negative magnitude may reach 2^31 (-2147483648), a
        // positive one must stay below it.
        bool fits = value.negative ? value.magnitude <= uint64_t{1} << 31 : value.magnitude < uint64_t{1} << 31;
        if (!fits) {
          report(value.location, "enum value " + value.text + " is out of range for int32");
          // Skipping leaves next unchanged, so the following implicit constant continues from the
          // last value that fit.
          continue;
        }
        next = value.negative ? -static_cast<int64_t>(value.magnitude) : static_cast<int64_t>(value.magnitude);
      } else if (next > std::numeric_limits<int32_t>::max()) {
        report(constant.location, "the implicit value of '" + constant.name + "' is out of range for int32");
        continue;
      }
      constant.value = static_cast<int32_t>(next);
      next += 1;
    }
  }

  void check_alias(AliasDecl& declaration) {
    parameters_ = &declaration.parameters;
    if (resolve(declaration.type) && refers_to(declaration.type, declaration, 0)) {
      report(declaration.location, "alias '" + declaration.name + "' refers to itself");
      // The Unresolved mark must stay on the alias's type: underlying() stops at it, and other
      // checks see the type as failed.
      declaration.type.kind = TypeKind::Unresolved;  // keeps underlying() from looping
    }
    parameters_ = nullptr;
  }

  // Aliases are checked in file order, so an alias can reach itself only
  // through aliases already resolved.
  static bool refers_to(const TypeRef& type, const AliasDecl& alias, int depth) {
    // A chain deeper than 64 levels is treated as a self-reference.
    if (depth > 64) return true;
    // Arguments are searched as well, so an alias X = list<X> is caught, not only one that names
    // itself directly.
    for (const TypeRef& argument : type.arguments) {
      if (refers_to(argument, alias, depth + 1)) return true;
    }
    if (type.kind != TypeKind::Declared || type.declaration->kind != DeclarationKind::Alias) return false;
    if (type.declaration == &alias) return true;
    // Another alias is followed to its own target, so X = Y with Y = X is found while checking
    // either one.
    return refers_to(static_cast<const AliasDecl&>(*type.declaration).type, alias, depth + 1);
  }

  void check_service(ServiceDecl& declaration) {
    std::map<std::string, const Method*> names;
    for (Method& method : declaration.methods) {
      if (auto [first, inserted] = names.emplace(method.name, &method); !inserted) {
        report(method.location, "method '" + method.name + "' is already defined at " + where(first->second->location));
      }
      // The result and the parameter are optional and get the same check; an absent one is
      // skipped.
      for (std::optional<TypeRef>* type : {&method.result, &method.parameter}) {
        if (*type && resolve(**type) && !is_struct(**type)) {
          report((*type)->location, "'" + (*type)->spelling() + "' is not a struct; methods take and return structs");
        }
      }
      check_call_policy(method);
    }
  }

  // The policy's name is pasted into generated C++ and called with a request
  // and a reply, so it must be a plain type name and the method must have both.
  void check_call_policy(const Method& method) {
    for (const Attribute& attribute : method.attributes) {
      if (attribute.name != kCallPolicyAttribute) continue;
      if (!is_cpp_type_name(attribute.value)) {
        report(attribute.location, "CallPolicy must name a C++ type such as ns::Policy, not '" + attribute.value + "'");
      } else if (!method.parameter || !method.result) {
        report(attribute.location, "CallPolicy needs a method with a parameter and a result");
      }
    }
  }

  static bool is_cpp_type_name(const std::string& text) {
    // regex_match must match the whole text: "ns::Policy" and "::Policy" pass, while "ns::" and "a
    // b" fail. The static regex is built once.
    static const std::regex name("(::)?[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*");
    return std::regex_match(text, name);
  }

  void check_order(const SchemaFile& file) {
    try {
      // order_declarations throws at its first problem, so each file gives at most one ordering
      // diagnostic.
      order_declarations(file);
    } catch (const CompileError& error) {
      problems_.push_back(error.diagnostic());
    }
  }

  // Resolves `type` and its arguments; false (with a report) if any fails.
  bool resolve(TypeRef& type) {
    bool resolved = resolve_name(type);
    // resolved stays on the right of the &&, so every argument is resolved and reported even after
    // an earlier failure.
    for (TypeRef& argument : type.arguments) resolved = resolve(argument) && resolved;
    if (!resolved) {
      // Marking the type Unresolved lets later checks and underlying() recognise it and stay
      // silent.
      type.kind = TypeKind::Unresolved;
      return false;
    }
    return check_arguments(type);
  }

  bool resolve_name(TypeRef& type) {
    // A dotted name is taken as fully qualified. It bypasses parameters and built-ins and gets no
    // namespace prefix.
    bool qualified = type.name.find('.') != std::string::npos;
    // A generic parameter shadows both built-ins and declarations of the same name.
    if (!qualified && parameters_ &&
        std::find(parameters_->begin(), parameters_->end(), type.name) != parameters_->end()) {
      type.kind = TypeKind::Parameter;
      return expect_arity(type, 0);
    }
    if (auto builtin = qualified ? std::nullopt : find_builtin_type(type.name)) {
      type.kind = builtin->kind;
      return expect_arity(type, builtin->arity);
    }
    std::string full_name = type.name;
    if (!qualified) {
      // Prefixes the current file's namespace parts from last to first. Namespace a.b and name T
      // give "a.b.T". Only the file's own namespace is tried for an unqualified name.
      for (auto part = file_->namespace_parts.rbegin(); part != file_->namespace_parts.rend(); ++part) {
        full_name = *part + "." + full_name;
      }
    }
    auto found = declarations_.find(full_name);
    // A declaration in a file that is not imported gets the same message as one that does not
    // exist.
    if (found == declarations_.end() || !visible_.count(found->second->file)) {
      report(type.location, "unknown type '" + type.name + "'");
      return false;
    }
    const Declaration& declaration = *found->second;
    if (declaration.kind == DeclarationKind::Service) {
      report(type.location, "'" + type.name + "' is a service, not a type");
      return false;
    }
    type.kind = TypeKind::Declared;
    type.declaration = &declaration;
    // Enums take no type arguments; structs and aliases take one per declared parameter.
    size_t arity = 0;
    if (declaration.kind == DeclarationKind::Struct) arity = static_cast<const StructDecl&>(declaration).parameters.size();
    if (declaration.kind == DeclarationKind::Alias) arity = static_cast<const AliasDecl&>(declaration).parameters.size();
    return expect_arity(type, arity);
  }

  // A struct with parameters T and U used with one argument gives "takes 2 type arguments, not 1".
  bool expect_arity(const TypeRef& type, size_t arity) {
    if (type.arguments.size() == arity) return true;
    if (arity == 0) {
      report(type.location, "'" + type.name + "' takes no type arguments");
    } else {
      report(type.location, "'" + type.name + "' takes " + std::to_string(arity) + " type argument" +
                                (arity == 1 ? "" : "s") + ", not " + std::to_string(type.arguments.size()));
    }
    return false;
  }

  // Sets and maps order their keys, and bonded payloads are structs.
  bool check_arguments(const TypeRef& type) {
    // This runs only after every arity check has passed.
    if (type.kind == TypeKind::Set || type.kind == TypeKind::Map) {
      const TypeRef& key = underlying(type.arguments[0]);
      bool is_enum = key.kind == TypeKind::Declared && key.declaration->kind == DeclarationKind::Enum;
      // By the time a key reaches this line, a declared key that is neither enum nor struct can
      // only be an alias that underlying() left unexpanded, so, like a parameter, it is accepted.
      bool opaque = key.kind == TypeKind::Parameter || (key.kind == TypeKind::Declared && !is_enum && !is_struct(key));
      if (!(is_scalar(key.kind) || key.kind == TypeKind::String || key.kind == TypeKind::WString || is_enum || opaque)) {
        report(type.arguments[0].location, "the key of a " + type.name + " must be a scalar, string or enum");
        return false;
      }
    }
    // A parameter cannot be checked before substitution, so it passes here.
    if (type.kind == TypeKind::Bonded && !is_struct(type.arguments[0]) &&
        underlying(type.arguments[0]).kind != TypeKind::Parameter) {
      report(type.arguments[0].location, "bonded<> takes a struct, not '" + type.arguments[0].spelling() + "'");
      return false;
    }
    return true;
  }

  LoadedSchemas& schemas_;
  std::vector<Diagnostic> problems_;
  // Keyed by qualified name over all files; visibility is tested per use against visible_.
  std::map<std::string, const Declaration*> declarations_;
  std::set<const SchemaFile*> visible_;
  const SchemaFile* file_ = nullptr;
  // Non-null only while a struct or alias is being checked.
  const std::vector<std::string>* parameters_ = nullptr;
};

}  // namespace

// Each call uses a fresh Resolver, so no state carries over between calls.
std::vector<Diagnostic> resolve(LoadedSchemas& schemas) { return Resolver(schemas).run(); }

}  // namespace bondc
