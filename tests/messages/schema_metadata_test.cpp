// Names and attributes that peers and the database layer rely on: the
// qualified name places a message in its family, and the foreign-key
// attribute tells tools which table a result's case number points into.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dataflow_types.h"
#include "geometry_types.h"
#include "model_fea_types.h"
#include "project_manager_types.h"
#include "project_service_types.h"
#include "table_query_types.h"
#include "tessarin_types.h"

namespace messages_test {
namespace {

namespace fea = tessarin::model::fea;

// One row of the name check: the schema's short name and qualified name as generated, beside the
// qualified name the test expects.
struct NameCase {
  std::string name;
  std::string qualified_name;
  std::string expected_qualified_name;
};

template <typename T>
NameCase Names(std::string expected) {
  return {T::Schema::metadata.name, T::Schema::metadata.qualified_name, std::move(expected)};
}

// Checks each name pair twice: the qualified name must match exactly, and the short name must be
// its last dotted segment.
TEST(SchemaMetadata, QualifiedNamesPlaceEachFamilyInItsNamespace) {
  const std::vector<NameCase> cases = {
      Names<tessarin::Variant>("tessarin.Variant"),
      Names<fea::FENode>("tessarin.model.fea.FENode"),
      Names<tessarin::model::geometry::Curve>("tessarin.model.geometry.Curve"),
      Names<tessarin::dataflow::Flow>("tessarin.dataflow.Flow"),
      Names<tessarin::model::OpenProjectRequest>("tessarin.model.OpenProjectRequest"),
      Names<tessarin::model::table::TABLE>("tessarin.model.table.TABLE"),
      Names<fea::MeshQueryResponse>("tessarin.model.fea.MeshQueryResponse"),
      Names<fea::AddLoadcasesRequest>("tessarin.model.fea.AddLoadcasesRequest"),
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(c.qualified_name, c.expected_qualified_name);
    // For "tessarin.model.fea.FENode", rfind finds the last dot and substr yields ".FENode", which
    // must equal "." plus the short name.
    EXPECT_EQ("." + c.name, c.expected_qualified_name.substr(c.expected_qualified_name.rfind('.')));
  }
}

TEST(SchemaMetadata, ResultCaseNumberCarriesTheForeignKeyAttribute) {
  // Field index 1 of the generated field tuple is expected to be lc.
  const auto& lc = std::get<1>(fea::ElementResult::Schema::fields);
  // An assertion rather than an expectation, so that after a field reorder the attribute checks
  // never run against another field.
  ASSERT_STREQ(lc.name, "lc");
  ASSERT_EQ(lc.attributes.size(), 1u);
  EXPECT_STREQ(lc.attributes[0].name, "DbForeignKey");
  EXPECT_STREQ(lc.attributes[0].value, "Loadcase.number");
  // Field 0 and the struct itself carry no attributes, so the foreign key sits on lc alone.
  EXPECT_TRUE(std::get<0>(fea::ElementResult::Schema::fields).attributes.empty());
  EXPECT_TRUE(fea::ElementResult::Schema::metadata.attributes.empty());
}

}  // namespace
}  // namespace messages_test
