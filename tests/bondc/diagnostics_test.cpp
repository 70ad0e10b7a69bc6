// Bad schemas must be refused with the place and the reason, and must not
// produce any output.
#include <gtest/gtest.h>

#include "schema_workspace.h"

namespace bondc::testing {
namespace {

// One refused-schema case: the text of main.bond, an optional text for other.bond, and the first
// diagnostic the compiler must report for it.
struct BadSchema {
  // Case name, printed by PrintTo on failure and turned into the test's name by the generator at
  // the end of the suite, so two names that map to the same test name would clash in gtest.
  const char* what;
  const char* main;   // main.bond
  const char* other;  // other.bond, when the case needs a second file
  // The first diagnostic as file:line:column, with the file reduced to its bare name; a %DIR%
  // inside the message is replaced by the workspace folder before comparing.
  const char* expected;
};

const BadSchema kBadSchemas[] = {
    // Lexical
    {"unterminated block comment", "namespace t\n/* never\nclosed", nullptr,
     "main.bond:2:1: error: unterminated comment"},
    {"unterminated string", "namespace t\nstruct S { 0: string s = \"open; }\n", nullptr,
     "main.bond:2:26: error: unterminated string"},
    {"unknown escape", "namespace t\nstruct S { 0: string s = \"a\\qb\"; }", nullptr,
     "main.bond:2:28: error: unknown escape sequence '\\q'"},
    {"stray character", "namespace t\nstruct S # { }", nullptr, "main.bond:2:10: error: unexpected character '#'"},
    {"integer too large", "namespace t\nstruct S { 0: uint64 u = 18446744073709551616; }", nullptr,
     "main.bond:2:26: error: integer '18446744073709551616' is too large"},
    {"number run into a name", "namespace t\nstruct S { 0x: int32 a; }", nullptr,
     "main.bond:2:12: error: malformed number '0x'"},

    // Syntax
    {"missing semicolon", "namespace t\nstruct S\n{\n    0: int32 a\n}", nullptr,
     "main.bond:5:1: error: expected ';' but found '}'"},
    {"declaration before namespace", "struct S {}", nullptr,
     "main.bond:1:1: error: expected a namespace declaration but found 'struct'"},
    {"missing field id", "namespace t\nstruct S { int32 a; }", nullptr,
     "main.bond:2:12: error: expected a field id but found 'int32'"},
    {"unclosed struct", "namespace t\nstruct S { 0: int32 a;", nullptr,
     "main.bond:2:23: error: expected '}' but found end of file"},
    {"unknown keyword", "namespace t\nclass S {}", nullptr,
     "main.bond:2:1: error: expected 'struct', 'enum', 'using' or 'service' but found 'class'"},
    {"enum constants without separator", "namespace t\nenum E { A B }", nullptr,
     "main.bond:2:12: error: expected ',' or '}' but found 'B'"},
    {"two namespaces", "namespace t\nnamespace u", nullptr,
     "main.bond:2:1: error: a schema file has only one namespace declaration"},

    // Types
    {"unknown type", "namespace t\nstruct S { 0: Foo f; }", nullptr, "main.bond:2:15: error: unknown type 'Foo'"},
    {"unknown qualified type", "namespace t\nstruct S { 0: list<u.Foo> f; }", nullptr,
     "main.bond:2:20: error: unknown type 'u.Foo'"},
    {"container without argument", "namespace t\nstruct S { 0: list l; }", nullptr,
     "main.bond:2:15: error: 'list' takes 1 type argument, not 0"},
    {"scalar with argument", "namespace t\nstruct S { 0: int32<bool> i; }", nullptr,
     "main.bond:2:15: error: 'int32' takes no type arguments"},
    {"generic struct without argument", "namespace t\nstruct B<T> { 0: T v; }\nstruct S { 0: B b; }", nullptr,
     "main.bond:3:15: error: 'B' takes 1 type argument, not 0"},
    {"struct as set key", "namespace t\nstruct K {}\nstruct S { 0: set<K> s; }", nullptr,
     "main.bond:3:19: error: the key of a set must be a scalar, string or enum"},
    {"list as map key", "namespace t\nstruct S { 0: map<list<int32>, int32> m; }", nullptr,
     "main.bond:2:19: error: the key of a map must be a scalar, string or enum"},
    {"bonded scalar", "namespace t\nstruct S { 0: bonded<int32> b; }", nullptr,
     "main.bond:2:22: error: bonded<> takes a struct, not 'int32'"},
    {"enum as base", "namespace t\nenum E { A }\nstruct S : E {}", nullptr,
     "main.bond:3:12: error: the base of 'S' must be a struct"},
    {"struct holding itself", "namespace t\nstruct S { 0: S inner; }", nullptr,
     "main.bond:2:8: error: 'S' would contain itself by value"},
    {"structs holding each other", "namespace t\nstruct A { 0: B b; }\nstruct B : A {}", nullptr,
     "main.bond:2:8: error: 'A' would contain itself by value"},
    {"alias of itself", "namespace t\nusing A = list<A>;", nullptr, "main.bond:2:7: error: alias 'A' refers to itself"},
    {"service used as a type", "namespace t\nservice Svc {}\nstruct S { 0: Svc s; }", nullptr,
     "main.bond:3:15: error: 'Svc' is a service, not a type"},

    // Names and ids
    {"field id above 65535", "namespace t\nstruct S { 65536: int32 a; }", nullptr,
     "main.bond:2:12: error: field id 65536 is out of range (0 to 65535)"},
    {"negative field id", "namespace t\nstruct S { -1: int32 a; }", nullptr,
     "main.bond:2:12: error: field id -1 is out of range (0 to 65535)"},
    {"duplicate field id", "namespace t\nstruct S {\n  3: int32 a;\n  3: int32 b;\n}", nullptr,
     "main.bond:4:3: error: field id 3 is already used by 'a'"},
    {"duplicate field name", "namespace t\nstruct S {\n  0: int32 a;\n  1: string a;\n}", nullptr,
     "main.bond:4:13: error: field 'a' is already defined at %DIR%main.bond:3:12"},
    {"duplicate struct", "namespace t\nstruct S {}\nstruct S {}", nullptr,
     "main.bond:3:8: error: 'S' is already defined at %DIR%main.bond:2:8"},
    {"enum constant twice in one enum", "namespace t\nenum E { kA, kB, kA = 3 }", nullptr,
     "main.bond:2:18: error: 'kA' is already defined at %DIR%main.bond:2:10"},
    {"built-in type name declared", "namespace t\nstruct list {}", nullptr,
     "main.bond:2:8: error: 'list' is a built-in type name"},
    {"enum value beyond int32", "namespace t\nenum E { A = 2147483648 }", nullptr,
     "main.bond:2:14: error: enum value 2147483648 is out of range for int32"},
    {"implicit enum value beyond int32", "namespace t\nenum E { A = 2147483647, B }", nullptr,
     "main.bond:2:26: error: the implicit value of 'B' is out of range for int32"},

    // Defaults
    {"string for an integer", "namespace t\nstruct S { 0: int32 a = \"x\"; }", nullptr,
     "main.bond:2:25: error: the default of 'int32' field must be an integer"},
    {"uint8 out of range", "namespace t\nstruct S { 0: uint8 a = 256; }", nullptr,
     "main.bond:2:25: error: default value 256 is out of range for 'uint8'"},
    {"negative unsigned", "namespace t\nstruct S { 0: uint32 a = -1; }", nullptr,
     "main.bond:2:26: error: default value -1 is out of range for 'uint32'"},
    {"int8 below its minimum", "namespace t\nstruct S { 0: int8 a = -129; }", nullptr,
     "main.bond:2:24: error: default value -129 is out of range for 'int8'"},
    {"float for an integer", "namespace t\nstruct S { 0: int64 a = 1.5; }", nullptr,
     "main.bond:2:25: error: the default of 'int64' field must be an integer"},
    {"float beyond its range", "namespace t\nstruct S { 0: float f = 1e39; }", nullptr,
     "main.bond:2:25: error: default value 1e39 is out of range for 'float'"},
    {"number for a bool", "namespace t\nstruct S { 0: bool b = 1; }", nullptr,
     "main.bond:2:24: error: the default of a bool field must be true or false"},
    {"wide text for a string", "namespace t\nstruct S { 0: string s = L\"w\"; }", nullptr,
     "main.bond:2:26: error: the default of a string field must be a string in quotes"},
    {"narrow text for a wstring", "namespace t\nstruct S { 0: wstring s = \"n\"; }", nullptr,
     "main.bond:2:27: error: the default of a wstring field must be a wide string (L\"...\")"},
    {"constant of another enum", "namespace t\nenum E { kA }\nenum F { kB }\nstruct S { 0: E e = kB; }", nullptr,
     "main.bond:4:21: error: 'kB' is not a constant of enum 'E'"},
    {"number for an enum", "namespace t\nenum E { kA }\nstruct S { 0: E e = 0; }", nullptr,
     "main.bond:3:21: error: the default of an enum field must be one of its constants"},
    {"value for a list", "namespace t\nstruct S { 0: list<int32> l = 1; }", nullptr,
     "main.bond:2:31: error: a field of type 'list<int32>' takes no default other than nothing"},
    {"nothing for a struct", "namespace t\nstruct K {}\nstruct S { 0: K k = nothing; }", nullptr,
     "main.bond:3:21: error: a field of type 'K' cannot default to nothing"},
    {"default through an alias", "namespace t\nusing Small = uint8;\nstruct S { 0: Small s = 300; }", nullptr,
     "main.bond:3:25: error: default value 300 is out of range for 'Small'"},

    // Services
    {"scalar parameter", "namespace t\nservice Svc { void run(int32); }", nullptr,
     "main.bond:2:24: error: 'int32' is not a struct; methods take and return structs"},
    {"duplicate method", "namespace t\nstruct R {}\nservice Svc {\n  R a();\n  void a(R);\n}", nullptr,
     "main.bond:5:8: error: method 'a' is already defined at %DIR%main.bond:4:5"},
    {"call policy that is not a type name", "namespace t\nstruct R {}\nservice Svc { [CallPolicy(\"a; b\")] R a(R); }",
     nullptr, "main.bond:3:16: error: CallPolicy must name a C++ type such as ns::Policy, not 'a; b'"},
    {"call policy on an event", "namespace t\nstruct R {}\nservice Svc { [CallPolicy(\"p::P\")] void a(R); }", nullptr,
     "main.bond:3:16: error: CallPolicy needs a method with a parameter and a result"},

    // Imports
    {"unknown import", "import \"missing.bond\"\nnamespace t", nullptr,
     "main.bond:1:8: error: cannot find imported file 'missing.bond'"},
    {"import cycle", "import \"other.bond\"\nnamespace t", "import \"main.bond\"\nnamespace u",
     "other.bond:1:8: error: import cycle: '" "%DIR%main.bond' imports itself"},
    {"error inside an imported file", "import \"other.bond\"\nnamespace t", "namespace u\nstruct S { 0: Nope n; }",
     "other.bond:2:15: error: unknown type 'Nope'"},
};

// gtest finds this overload by argument-dependent lookup and prints a case by its name rather than
// as the raw bytes of the struct.
void PrintTo(const BadSchema& bad, std::ostream* out) { *out << bad.what; }

class BadSchemaTest : public ::testing::TestWithParam<BadSchema> {};

// Each case gets a fresh folder, writes its files, compiles only main.bond, and must yield at
// least one problem and no generated files.
TEST_P(BadSchemaTest, IsRefusedWithPlaceAndReason) {
  const BadSchema& bad = GetParam();
  SchemaWorkspace workspace;
  workspace.write("main.bond", bad.main);
  // other.bond exists only for the import cases; main.bond reaches it through its own import,
  // never as a compile input.
  if (bad.other) workspace.write("other.bond", bad.other);

  CompileResult result = workspace.compile({"main.bond"});

  // ASSERT ends the test here, so front() below is never called on an empty list.
  ASSERT_FALSE(result.problems.empty()) << bad.what;
  std::string expected = bad.expected;
  // Earlier places are named with the full path, as the file was found.
  if (auto at = expected.find("%DIR%"); at != std::string::npos) {
    // 5 is the length of "%DIR%". path("") appends an empty name, which leaves the folder with a
    // trailing separator, so "%DIR%main.bond:3:12" becomes the full path of main.bond followed by
    // ":3:12". Only the first occurrence is replaced, and no case holds more than one.
    expected.replace(at, 5, workspace.path("").string());
  }
  // Only the first problem is compared. short_form shortens the location's file alone, so places
  // quoted inside the message keep their full path.
  EXPECT_EQ(short_form(result.problems.front()), expected) << bad.what;
  EXPECT_TRUE(result.files.empty()) << bad.what;
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, BadSchemaTest, ::testing::ValuesIn(kBadSchemas),
                         [](const ::testing::TestParamInfo<BadSchema>& info) {
                           std::string name;
                           // Each character that is not a letter or digit becomes '_'; e.g.
                           // "built-in type name declared" gives "built_in_type_name_declared",
                           // because gtest names allow only letters, digits and underscores.
                           for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

// Checks go on after a failure: one unknown type, one duplicate id and one bad default are all
// reported, in source order.
TEST(Diagnostics, ReportsEveryCheckFailureNotOnlyTheFirst) {
  SchemaWorkspace workspace;
  workspace.write("main.bond",
                  "namespace t\n"
                  "struct S {\n"
                  "  0: Unknown a;\n"
                  "  0: int32 b = \"x\";\n"
                  "}\n");

  CompileResult result = workspace.compile({"main.bond"});

  // Exactly three: the unknown type must not cause further errors for field 'a'.
  ASSERT_EQ(result.problems.size(), 3u);
  EXPECT_EQ(short_form(result.problems[0]), "main.bond:3:6: error: unknown type 'Unknown'");
  // The duplicate id is reported at the second field and names 'a', even though a's type could not
  // be resolved.
  EXPECT_EQ(short_form(result.problems[1]), "main.bond:4:3: error: field id 0 is already used by 'a'");
  // Column 16 is the opening quote: two spaces, "0:", a space, "int32", " b = " fill columns 1 to
  // 15.
  EXPECT_EQ(short_form(result.problems[2]), "main.bond:4:16: error: the default of 'int32' field must be an integer");
}

// Each header includes only what its schema imports, so a type that happens
// to be loaded for another input must not be usable.
TEST(Diagnostics, TypeOfAFileNotImportedIsUnknown) {
  SchemaWorkspace workspace;
  workspace.write("main.bond", "namespace t\nstruct S { 0: u.Other o; }");
  workspace.write("other.bond", "namespace u\nstruct Other {}");

  // other.bond comes first, so u.Other is already loaded in this run, yet main.bond has no import
  // of it.
  CompileResult result = workspace.compile({"other.bond", "main.bond"});

  ASSERT_EQ(result.problems.size(), 1u);
  // Column 15 follows the 14 characters of "struct S { 0: ".
  EXPECT_EQ(short_form(result.problems[0]), "main.bond:2:15: error: unknown type 'u.Other'");
}

TEST(Diagnostics, UnreadableInputNamesTheFile) {
  SchemaWorkspace workspace;
  // Nothing is written, so the read fails.
  CompileResult result = workspace.compile({"absent.bond"});
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].message, "cannot read '" + workspace.path("absent.bond").string() + "'");
  EXPECT_EQ(result.problems[0].location.line, 0);
}

TEST(Diagnostics, TwoInputsWritingTheSameHeaderAreRefused) {
  SchemaWorkspace workspace;
  // The sub folder is made first because write only opens a stream and does not create
  // directories.
  std::filesystem::create_directories(workspace.path("sub"));
  workspace.write("a.bond", "namespace t");
  workspace.write("sub/a.bond", "namespace u");

  // Both inputs have the stem "a" and would write the same header.
  CompileResult result = workspace.compile({"a.bond", "sub/a.bond"});

  ASSERT_EQ(result.problems.size(), 1u);
  // The message names the full path of the first input, the one compiled first in the list.
  EXPECT_EQ(result.problems[0].message, "'" + workspace.path("a.bond").string() + "' also writes 'a_types.h'");
  EXPECT_TRUE(result.files.empty());
}

}  // namespace
}  // namespace bondc::testing
