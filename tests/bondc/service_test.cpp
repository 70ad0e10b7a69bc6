// The syntax tree of services, as the generator of the service bases reads it.
#include <gtest/gtest.h>

#include "loader.h"
#include "resolver.h"
#include "schema_workspace.h"

namespace bondc::testing {
namespace {

// Loads one schema with a service that has an attribute and four methods covering every mix of
// result and parameter, then resolves it. It checks the service's qualified name and attribute,
// then each method's name, result, parameter and attribute, as the service-base generator reads
// them. The methods are compared in declaration order against a table.
TEST(Service, ParsesOperationsEventsAndAttributes) {
  SchemaWorkspace workspace;
  std::string path = workspace.write("main.bond",
                                     "namespace t\n"
                                     "struct Request {}\n"
                                     "struct Reply {}\n"
                                     "[Doc(\"the solver\")]\n"
                                     "service Solver {\n"
                                     "  Reply solve(Request);\n"
                                     "  [OneWay(\"yes\")] void notify(Request);\n"
                                     "  Reply ping();\n"
                                     "  void stop(void);\n"
                                     "}\n");
  LoadedSchemas schemas = load_schemas({path}, {});
  // The loop below reads each result's and parameter's declaration, so the schema must resolve
  // with nothing reported first.
  ASSERT_TRUE(resolve(schemas).empty());

  // Index 2 is the service, because the two structs come before it in the file.
  const auto& service = static_cast<const ServiceDecl&>(*schemas.files[0]->declarations.at(2));
  ASSERT_EQ(service.kind, DeclarationKind::Service);
  EXPECT_EQ(service.qualified_name(), "t.Solver");
  ASSERT_EQ(service.attributes.size(), 1u);
  EXPECT_EQ(service.attributes[0].value, "the solver");

  struct Expected {
    const char* name;
    const char* result;     // nullptr: void
    const char* parameter;  // nullptr: none
  };
  // stop(void) must parse like ping(): a lone void in the list means no parameter, so its expected
  // parameter is nullptr.
  const Expected expected[] = {
      {"solve", "Reply", "Request"}, {"notify", nullptr, "Request"}, {"ping", "Reply", nullptr}, {"stop", nullptr, nullptr}};
  ASSERT_EQ(service.methods.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Method& method = service.methods[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(method.name, expected[i].name);
    // ASSERT rather than EXPECT, so a missing result ends the case before its declaration is
    // dereferenced.
    ASSERT_EQ(method.result.has_value(), expected[i].result != nullptr);
    if (method.result) {
      EXPECT_EQ(method.result->declaration->name, expected[i].result);
    }
    ASSERT_EQ(method.parameter.has_value(), expected[i].parameter != nullptr);
    if (method.parameter) {
      EXPECT_EQ(method.parameter->declaration->name, expected[i].parameter);
    }
  }
  // methods[1] is notify, the only method declared with an attribute.
  EXPECT_EQ(service.methods[1].attributes.at(0).name, "OneWay");
}

}  // namespace
}  // namespace bondc::testing
