/*
 * Orders one schema file's declarations for emission: enums first in source order, then structs
 * and aliases through a depth-first walk that emits each only after the same-file declarations it
 * needs. A three-state mark per declaration tells a finished visit from one still on the recursion
 * stack, so reaching an in-progress declaration again means a by-value cycle. Services are never
 * visited and so never appear in the result.
 */
#include "declaration_order.h"

#include <map>

namespace bondc {
namespace {

enum class Mark { Unvisited, InProgress, Done };

class Orderer {
 public:
  explicit Orderer(const SchemaFile& file) : file_(file) {}

  // Enums come first because collect never reports one as needed. The Done mark keeps an alias or
  // struct reached both directly and through visit from being emitted twice.
  std::vector<const Declaration*> run() {
    for (const auto& declaration : file_.declarations) {
      if (declaration->kind == DeclarationKind::Enum) order_.push_back(declaration.get());
    }
    for (const auto& declaration : file_.declarations) {
      if (declaration->kind == DeclarationKind::Struct || declaration->kind == DeclarationKind::Alias) {
        visit(*declaration);
      }
    }
    return order_;
  }

 private:
  void visit(const Declaration& declaration) {
    // operator[] inserts Unvisited, the enum's first value, for a declaration seen for the first
    // time.
    Mark& mark = marks_[&declaration];
    if (mark == Mark::Done) return;
    // Example: struct A holds B by value and B holds A. Visiting A marks it InProgress and visits
    // B, which reaches A again and throws. Two aliases naming each other fail the same way.
    if (mark == Mark::InProgress) {
      throw CompileError({declaration.location, "'" + declaration.name + "' would contain itself by value"});
    }
    mark = Mark::InProgress;
    for (const Declaration* needed : needs(declaration)) visit(*needed);
    marks_[&declaration] = Mark::Done;
    // Post-order: a declaration is pushed only after everything it needs, so dependencies precede
    // it.
    order_.push_back(&declaration);
  }

  std::vector<const Declaration*> needs(const Declaration& declaration) const {
    std::vector<const Declaration*> needed;
    if (declaration.kind == DeclarationKind::Alias) {
      collect(static_cast<const AliasDecl&>(declaration).type, true, needed);
      return needed;
    }
    const auto& structure = static_cast<const StructDecl&>(declaration);
    if (structure.base) collect(*structure.base, true, needed);
    for (const Field& field : structure.fields) collect(field.type, true, needed);
    return needed;
  }

  // `by_value` is false below containers, nullable<> and bonded<>, where a
  // declared struct suffices; aliases are needed wherever they appear.
  void collect(const TypeRef& type, bool by_value, std::vector<const Declaration*>& needed) const {
    // Kinds from List through Bonded, in TypeKind's declaration order, count as holders. So
    // list<S> reaches S with by_value false and does not need it, while list<SomeAlias> still
    // needs the alias.
    bool holder = type.kind >= TypeKind::List && type.kind <= TypeKind::Bonded;
    for (const TypeRef& argument : type.arguments) collect(argument, by_value && !holder, needed);
    // Only declarations of this file are ordered; declared types from other files are ignored
    // here.
    if (type.kind != TypeKind::Declared || type.declaration->file != &file_) return;
    if (type.declaration->kind == DeclarationKind::Alias ||
        (type.declaration->kind == DeclarationKind::Struct && by_value)) {
      needed.push_back(type.declaration);
    }
  }

  const SchemaFile& file_;
  std::map<const Declaration*, Mark> marks_;
  std::vector<const Declaration*> order_;
};

}  // namespace

std::vector<const Declaration*> order_declarations(const SchemaFile& file) { return Orderer(file).run(); }

}  // namespace bondc
