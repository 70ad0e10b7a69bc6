/*
 * Recursive-descent parser over the lexer's tokens that fills a SchemaFile in place. parse_file
 * allows imports only before any declaration and requires a single namespace before the first
 * declaration. It reads any attributes, then hands each declaration to a reader chosen by its
 * keyword. Every reader moves through current(), take() and expect(), and the first mismatch
 * throws CompileError at the offending token. Imports are recorded with a null file for the loader
 * to fill. Types stay as dotted names with arguments, not yet linked to declarations.
 */
#include "parser.h"

#include <utility>

#include "lexer.h"

namespace bondc {
namespace {

class Parser {
 public:
  Parser(std::vector<Token> tokens, SchemaFile& file) : tokens_(std::move(tokens)), file_(file) {}

  void parse_file() {
    bool has_namespace = false;
    while (current().kind != TokenKind::End) {
      if (current().is_word("import")) {
        // An import after any declaration fails, but an import after the namespace is allowed.
        if (!file_.declarations.empty()) fail("imports must come before the declarations");
        parse_import();
      } else if (current().is_word("namespace")) {
        if (has_namespace) fail("a schema file has only one namespace declaration");
        take();
        file_.namespace_parts = parse_dotted_name();
        skip_optional(';');
        has_namespace = true;
      } else {
        // A file with no declarations needs no namespace, so an empty file parses to an empty
        // SchemaFile.
        if (!has_namespace) fail("expected a namespace declaration but found " + describe(current()));
        parse_declaration();
      }
    }
  }

 private:
  const Token& current() const { return tokens_[pos_]; }
  // take() never moves past End, so current() stays valid however often readers call it at the end
  // of input.
  const Token& take() {
    const Token& token = tokens_[pos_];
    if (token.kind != TokenKind::End) ++pos_;
    return token;
  }
  // Errors point at the current token, which is the unexpected one.
  [[noreturn]] void fail(std::string message) const {
    throw CompileError({current().location, std::move(message)});
  }
  void expect(char punctuation) {
    if (!current().is(punctuation)) {
      fail(std::string("expected '") + punctuation + "' but found " + describe(current()));
    }
    take();
  }
  // Used where a semicolon may be left out: after the namespace, an import and a closing brace.
  void skip_optional(char punctuation) {
    if (current().is(punctuation)) take();
  }
  const Token& expect_identifier(const char* what) {
    if (current().kind != TokenKind::Identifier) {
      fail(std::string("expected ") + what + " but found " + describe(current()));
    }
    return take();
  }

  std::vector<std::string> parse_dotted_name() {
    // Example: "a.b.c" gives {"a", "b", "c"}; the lexer makes each dot its own punctuation token.
    std::vector<std::string> parts{expect_identifier("a name").text};
    while (current().is('.')) {
      take();
      parts.push_back(expect_identifier("a name after '.'").text);
    }
    return parts;
  }

  static std::string join(const std::vector<std::string>& parts) {
    std::string text;
    // Example: {"a", "b"} gives "a.b".
    for (const std::string& part : parts) text += (text.empty() ? "" : ".") + part;
    return text;
  }

  void parse_import() {
    take();
    // A string token's text already has its escapes applied, so the import path is the decoded
    // value.
    if (current().kind != TokenKind::String) fail("expected a file name in quotes but found " + describe(current()));
    const Token& path = take();
    file_.imports.push_back({path.location, path.text, nullptr});
    skip_optional(';');
  }

  std::vector<Attribute> parse_attributes() {
    std::vector<Attribute> attributes;
    while (current().is('[')) {
      take();
      Attribute attribute;
      attribute.location = current().location;
      attribute.name = join(parse_dotted_name());
      expect('(');
      if (current().kind != TokenKind::String) fail("expected the attribute value in quotes but found " + describe(current()));
      // Values must be quoted strings, as in [Name("x")].
      attribute.value = take().text;
      expect(')');
      expect(']');
      attributes.push_back(std::move(attribute));
    }
    return attributes;
  }

  void parse_declaration() {
    std::vector<Attribute> attributes = parse_attributes();
    std::unique_ptr<Declaration> declaration;
    if (current().is_word("struct")) {
      declaration = parse_struct();
    } else if (current().is_word("enum")) {
      declaration = parse_enum();
    } else if (current().is_word("using")) {
      // Thrown at the first attribute rather than at the current token, so the message points at
      // the attributes.
      if (!attributes.empty()) throw CompileError({attributes.front().location, "an alias takes no attributes"});
      declaration = parse_alias();
    } else if (current().is_word("service")) {
      declaration = parse_service();
    } else {
      // fail throws, so declaration is never null below.
      fail("expected 'struct', 'enum', 'using' or 'service' but found " + describe(current()));
    }
    declaration->attributes = std::move(attributes);
    declaration->file = &file_;
    file_.declarations.push_back(std::move(declaration));
  }

  void name_declaration(Declaration& declaration, const char* what) {
    take();  // the keyword
    // A declaration's location is its name, not its keyword.
    declaration.location = current().location;
    declaration.name = expect_identifier(what).text;
  }

  // "<T : value, U>": constraints only restrict what may instantiate the
  // struct, which C++ checks by itself.
  std::vector<std::string> parse_parameters() {
    std::vector<std::string> parameters;
    if (!current().is('<')) return parameters;
    take();
    for (;;) {
      parameters.push_back(expect_identifier("a type parameter").text);
      if (current().is(':')) {
        take();
        // The constraint name is read and dropped, as in "<T : value>". A trailing comma such as
        // "<T,>" fails because another parameter name is expected.
        expect_identifier("a constraint");
      }
      if (!current().is(',')) break;
      take();
    }
    expect('>');
    return parameters;
  }

  std::unique_ptr<Declaration> parse_struct() {
    auto declaration = std::make_unique<StructDecl>();
    name_declaration(*declaration, "a struct name");
    declaration->parameters = parse_parameters();
    if (current().is(':')) {
      take();
      // The base is any type, so "struct B : A<int32> {}" is accepted.
      declaration->base = parse_type();
    }
    expect('{');
    while (!current().is('}')) {
      // Without this check the loop would never end, since current() stays on End and End never
      // matches '}'.
      if (current().kind == TokenKind::End) fail("expected '}' but found end of file");
      declaration->fields.push_back(parse_field());
    }
    take();
    skip_optional(';');
    return declaration;
  }

  Field parse_field() {
    Field field;
    field.attributes = parse_attributes();
    // id_location records the id token, while field.location later records the name.
    field.id_location = current().location;
    if (current().kind != TokenKind::Integer) fail("expected a field id but found " + describe(current()));
    const Token& id = take();
    field.id = id.magnitude;
    // A field written as -0 is not flagged negative, since its magnitude is zero.
    field.id_negative = id.negative && id.magnitude != 0;
    expect(':');
    // "optional" is consumed and leaves field.modifier at its default value.
    if (current().is_word("optional")) {
      take();
    } else if (current().is_word("required")) {
      field.modifier = Modifier::Required;
      take();
    } else if (current().is_word("required_optional")) {
      field.modifier = Modifier::RequiredOptional;
      take();
    }
    field.type = parse_type();
    field.location = current().location;
    field.name = expect_identifier("a field name").text;
    if (current().is('=')) {
      take();
      // A default is a single token; -5 works because the lexer folds the minus into the number.
      field.default_value = parse_default();
    }
    expect(';');
    return field;
  }

  DefaultValue parse_default() {
    DefaultValue value;
    value.location = current().location;
    const Token& token = current();
    switch (token.kind) {
      case TokenKind::Integer: value.kind = DefaultValue::Kind::Integer; break;
      case TokenKind::Float: value.kind = DefaultValue::Kind::Float; break;
      case TokenKind::String: value.kind = DefaultValue::Kind::String; break;
      case TokenKind::WideString: value.kind = DefaultValue::Kind::WideString; break;
      case TokenKind::Identifier: value.kind = DefaultValue::Kind::Identifier; break;
      default: fail("expected a default value but found " + describe(token));
    }
    // Every token field is copied, so each default kind keeps what it needs: sign and magnitude
    // for integers, wide for wide strings, text for the rest.
    value.text = token.text;
    value.wide = token.wide;
    value.negative = token.negative;
    value.magnitude = token.magnitude;
    take();
    return value;
  }

  TypeRef parse_type() {
    TypeRef type;
    type.location = current().location;
    // Names may be dotted, as in "ns.Point". Each '>' is a separate token, so "list<list<int32>>"
    // closes correctly.
    type.name = join(parse_dotted_name());
    if (current().is('<')) {
      take();
      // At least one argument is required, so "T<>" fails where a name is expected.
      type.arguments.push_back(parse_type());
      while (current().is(',')) {
        take();
        type.arguments.push_back(parse_type());
      }
      expect('>');
    }
    return type;
  }

  std::unique_ptr<Declaration> parse_enum() {
    auto declaration = std::make_unique<EnumDecl>();
    name_declaration(*declaration, "an enum name");
    expect('{');
    // At end of file expect_identifier fails first, so this loop needs no separate End check.
    while (!current().is('}')) {
      EnumConstant constant;
      constant.location = current().location;
      constant.name = expect_identifier("an enum constant").text;
      if (current().is('=')) {
        take();
        if (current().kind != TokenKind::Integer) fail("expected an integer but found " + describe(current()));
        // The constant keeps sign and magnitude through parse_default, so "Low = -1" is stored as
        // negative with magnitude 1.
        constant.explicit_value = parse_default();
      }
      declaration->constants.push_back(std::move(constant));
      // Either ',' or ';' separates constants, and a trailing separator before '}' is accepted.
      if (current().is(',') || current().is(';')) {
        take();
      } else if (!current().is('}')) {
        fail("expected ',' or '}' but found " + describe(current()));
      }
    }
    take();
    skip_optional(';');
    return declaration;
  }

  std::unique_ptr<Declaration> parse_alias() {
    auto declaration = std::make_unique<AliasDecl>();
    name_declaration(*declaration, "an alias name");
    declaration->parameters = parse_parameters();
    expect('=');
    // Example: "using Ids<T> = list<T>;" gives parameters {"T"} and the type list<T>.
    declaration->type = parse_type();
    expect(';');
    return declaration;
  }

  std::unique_ptr<Declaration> parse_service() {
    auto declaration = std::make_unique<ServiceDecl>();
    name_declaration(*declaration, "a service name");
    expect('{');
    while (!current().is('}')) {
      if (current().kind == TokenKind::End) fail("expected '}' but found end of file");
      declaration->methods.push_back(parse_method());
    }
    take();
    skip_optional(';');
    return declaration;
  }

  Method parse_method() {
    Method method;
    method.attributes = parse_attributes();
    // A void result leaves method.result unset.
    if (current().is_word("void")) {
      take();
    } else {
      method.result = parse_type();
    }
    method.location = current().location;
    method.name = expect_identifier("a method name").text;
    expect('(');
    // "f()" and "f(void)" both leave the parameter unset. Only one parameter type is read, so
    // "f(A, B)" fails at the comma where ')' is expected.
    if (current().is_word("void")) {
      take();
    } else if (!current().is(')')) {
      method.parameter = parse_type();
    }
    expect(')');
    expect(';');
    return method;
  }

  // take() returns references into tokens_, which stay valid because tokens_ never changes after
  // construction.
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // Each declaration stores a pointer to this SchemaFile; parse_schema allocates it behind a
  // unique_ptr, so it keeps its address when the pointer is moved.
  SchemaFile& file_;
};

}  // namespace

std::unique_ptr<SchemaFile> parse_schema(const std::string& source, const std::string& file_name) {
  auto file = std::make_unique<SchemaFile>();
  file->path = file_name;
  // The whole file is tokenized before parsing starts, so a lexical error is reported ahead of any
  // syntax error.
  Parser(tokenize(source, file_name), *file).parse_file();
  return file;
}

}  // namespace bondc
