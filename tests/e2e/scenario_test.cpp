// The model's life over HTTP, once per encoding a client may speak: Simple
// JSON and marshalled Compact Binary v1 and v2. Every test works in a project
// file of its own on one shared server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "demo.h"
#include "demo_model.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

using feactl::Encoding;
namespace demo = feactl::demo;

// Every test here runs once for each encoding given at the instantiation at the end of the file.
// The server is static, so all tests and all three encodings share one process, and they stay
// apart only by the project file each one opens.
class Scenario : public ::testing::TestWithParam<Encoding> {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<ServerProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }
  // If the suite-wide start left no server, each test fails here at once instead of calling
  // through a null pointer.
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  // A project named after the test and the encoding, so that tests never share one.
  ProjectSession open_project() {
    // For a parameterized test, GoogleTest's name is the test's name, a slash, and the suffix from
    // the name generator below, e.g. "EntitiesComeBackAsStored/cb1".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    // The slash would make the name a subfolder of the projects folder, so it becomes a dash:
    // "EntitiesComeBackAsStored-cb1.db".
    std::replace(name.begin(), name.end(), '/', '-');
    // The session opens the project in its constructor and makes every later call in the test's
    // encoding.
    return ProjectSession(server_->endpoint(), name + ".db", GetParam());
  }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> Scenario::server_;

// Drops a leading "guid:128:" and leaves any other string as it is: "guid:128:abc" becomes "abc",
// and "abc" stays "abc".
std::string bare_guid(const std::string& guid) {
  constexpr std::string_view marker = "guid:128:";
  return guid.starts_with(marker) ? guid.substr(marker.size()) : guid;
}

TEST_P(Scenario, EntitiesComeBackAsStored) {
  auto project = open_project();
  project.call<tessarin::GenericReply>("add_object", demo::entities());

  auto expected = demo::entities().entities;
  // Stored entities come back with bare guids, so the expected list is stripped the same way
  // before comparing.
  for (auto& entity : expected) entity.guid = bare_guid(entity.guid);
  // The whole vectors are compared, so the entities must come back in the order they were added.
  EXPECT_EQ(project.call<fea::ALL_ENTITIES>("get_objects", fea::GET_ALL_ENTITIES{}).entities, expected);

  fea::GET_ALL_ENTITIES lines;
  lines.type = demo::entity_type_line;
  // Filtering by the line type leaves exactly one entity among the demo entities, the edge beam.
  const auto only_lines = project.call<fea::ALL_ENTITIES>("get_objects", lines).entities;
  ASSERT_EQ(only_lines.size(), 1u);
  EXPECT_EQ(only_lines[0].guid, demo::edge_beam_guid());

  const auto ids = project.call<fea::ALL_ENTITIES_ID>("get_objects_id", fea::GET_ALL_ENTITIES_ID{}).entities;
  ASSERT_EQ(ids.size(), expected.size());
  // The id listing must follow the same order as the full listing, checked field by field.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].guid, expected[i].guid);
    EXPECT_EQ(ids[i].no, expected[i].no);
    EXPECT_EQ(ids[i].type, expected[i].type);
  }
}

TEST_P(Scenario, FiniteElementsMakeTheAreaMeshes) {
  auto project = open_project();
  project.call<tessarin::GenericReply>("add_finite_elements", demo::finite_elements());
  EXPECT_EQ(project.count("node"), static_cast<std::uint32_t>(demo::node_count));
  EXPECT_EQ(project.count("quad"), static_cast<std::uint32_t>(demo::quad_count));
  EXPECT_EQ(project.count("beam"), static_cast<std::uint32_t>(demo::beam_count));

  fea::MeshQuery query;
  query.object_id = std::to_string(demo::slab_area);
  query.mesh_type = 2;
  // Mesh type 2 is triangles: each quad is split into two, with three vertices apiece and none
  // shared.
  const auto triangles = project.call<fea::MeshQueryResponse>("get_mesh", query).mesh;
  EXPECT_EQ(triangles.vertices.size(), demo::quad_count * 2u * 3u);
  // The slab's outer edge and the opening's, which share no node.
  std::vector<std::size_t> loop_sizes;
  for (const auto& loop : triangles.outlines) loop_sizes.push_back(loop.size());
  // Sorted so the test does not depend on the order in which the reply lists the two loops.
  std::sort(loop_sizes.begin(), loop_sizes.end());
  EXPECT_EQ(loop_sizes, (std::vector<std::size_t>{4, 12}));
  EXPECT_EQ(triangles.inner_edges.size(), 8u);

  query.mesh_type = 3;
  const auto shell = project.call<fea::MeshQueryResponse>("get_mesh", query).mesh;
  EXPECT_EQ(shell.vertices.size(), static_cast<std::size_t>(demo::node_count));
  // Mesh type 3 has one vertex per node and, per quad, five indices.
  EXPECT_EQ(shell.indices.size(), demo::quad_count * 5u);  // a count, then four corners

  query.mesh_type = 7;
  try {
    // An unsupported mesh type comes back as a 500 carrying the server's message, not as an empty
    // mesh.
    project.call<fea::MeshQueryResponse>("get_mesh", query);
    ADD_FAILURE() << "mesh type 7 was accepted";
  } catch (const feactl::CallFailed& e) {
    EXPECT_EQ(e.status(), 500);
    EXPECT_STREQ(e.what(), "mesh_type not supported");
  }
}

TEST_P(Scenario, CasesAndResultsOfACalculationRun) {
  auto project = open_project();
  project.call<tessarin::GenericReply>("add_db_log", demo::calculation_run());
  // In a fresh project the first log entry is run 1, so its number is read from the count; the
  // load cases and results below refer to it.
  const auto run_id = static_cast<std::int32_t>(project.count("db_log"));
  ASSERT_EQ(run_id, 1);
  EXPECT_EQ(project.call<fea::DBLogReply>("get_db_log", fea::GetDBLog{}).log_entries.at(0).impact,
            demo::calculation_run().impact);

  project.call<tessarin::GenericReply>("add_loadcases", demo::load_cases(run_id));
  EXPECT_EQ(project.call<fea::LoadcaseInfoReply>("get_loadcases", fea::GetLoadcaseInfoRequest{}).loadcases,
            demo::load_cases(run_id).loadcases);
  fea::GetLoadcaseExtInfoRequest live;
  live.id = demo::live_load;
  const auto extended = project.call<fea::LoadcaseExtInfoReply>("get_loadcases_ext", live).loadcases;
  ASSERT_EQ(extended.size(), 1u);
  EXPECT_EQ(extended[0].title, "live load");

  fea::GetDesignCaseInfoRequest default_case;
  default_case.id = 1;
  // Design case 1 exists without ever being added.
  EXPECT_EQ(project.call<fea::DesignCaseInfoReply>("get_designcase", default_case).dc_infos.size(), 1u);

  project.call<tessarin::GenericReply>("add_object", demo::entities());
  fea::GET_ALL_ENTITIES_ID lines;
  lines.type = demo::entity_type_line;
  // The results are attached to the line entity, found by its id through the type filter.
  const auto line = project.call<fea::ALL_ENTITIES_ID>("get_objects_id", lines).entities.at(0);
  project.call<tessarin::GenericReply>("add_result", demo::results(line.id));
  EXPECT_EQ(project.count("node_result"), 2u * demo::node_count);
  EXPECT_EQ(project.count("beam_result"), 2u * 2u * demo::beam_count);

  fea::GetEntityResultRequest request;
  // The guid is sent with the prefix and trailing spaces, and the reply's guid is bare, so the
  // server strips both before looking the entity up.
  request.guid = "guid:128:" + std::string(demo::edge_beam_guid()) + "  ";
  request.loadcase = demo::dead_load;
  const auto forces = project.call<fea::ForcesResultReply>("get_object_result", request);
  EXPECT_EQ(forces.guid, demo::edge_beam_guid());
  ASSERT_EQ(forces.forces.size(), 2u * demo::beam_count);
  std::vector<double> stations;
  for (const auto& f : forces.forces) stations.push_back(f.s);
  std::sort(stations.begin(), stations.end());
  // Six stations mean three elements, each giving its start and its end; neighbours meet at 1 and
  // 2, which therefore appear twice.
  EXPECT_EQ(stations, (std::vector<double>{0, 1, 1, 2, 2, 3}));
}

TEST_P(Scenario, SectionsBeamMeshAndInputDecks) {
  auto project = open_project();
  project.call<fea::CrossSectionCreated>("create_cross_section", demo::edge_beam_section_values());
  // The section's values are created first, and then its outline is written to it.
  project.call<tessarin::GenericReply>("upsert_cross_section_geometry", demo::edge_beam_section_outline());
  const auto sections =
      project.call<fea::CrossSectionReply>("get_cross_section", fea::GetCrossSectionRequest{}).cross_sections;
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].name, demo::edge_beam_section_values().cross_section.name);

  project.call<tessarin::GenericReply>("add_object", demo::entities());
  project.call<tessarin::GenericReply>("add_finite_elements", demo::finite_elements());

  fea::MeshQuery query;
  query.mesh_type = 2;
  // One straight member, a four-cornered section: a closed box of four side
  // faces and two ends, two triangles each.
  EXPECT_EQ(project.call<fea::MeshQueryResponse>("get_mesh_for_beams", query).mesh.vertices.size(), 36u);

  fea::ExportJobdeckRequest with_mesh;
  with_mesh.with_mesh = true;
  const auto all_decks = project.call<fea::JobdeckFiles>("export_jobdeck", with_mesh).files;
  // Without with_mesh, fewer files come back than with it.
  const auto section_decks = project.call<fea::JobdeckFiles>("export_jobdeck", fea::ExportJobdeckRequest{}).files;
  EXPECT_GT(all_decks.size(), section_decks.size());
  for (const auto& file : all_decks) {
    EXPECT_FALSE(file.name.empty());
    EXPECT_FALSE(file.content.empty()) << file.name;
  }
}

TEST_P(Scenario, MaterialsViewsAndFlowsByReference) {
  auto project = open_project();
  const auto material_ref = project.call<fea::MaterialRef>("create_material", demo::concrete());
  const auto materials = project.call<tessarin::Batch<fea::Material>>("list_materials", fea::ListMaterials{}).items;
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(materials[0].id, material_ref.id.value());
  // The reference returned on creation must name the same record that the listing shows.
  EXPECT_EQ(materials[0].uid, material_ref.uid.value());
  EXPECT_EQ(materials[0].name, demo::concrete().name);
  EXPECT_EQ(materials[0].extprops, demo::concrete().extprops);
  // Records are read by listing; the single-record reads are declared but not offered.
  try {
    // get_material is refused with type "operation_failed" and not a transport error; materials
    // are only read by listing.
    project.call<fea::Material>("get_material", material_ref);
    ADD_FAILURE() << "get_material answered";
  } catch (const feactl::CallFailed& failure) {
    EXPECT_EQ(failure.type(), "operation_failed");
    EXPECT_STREQ(failure.what(), "not implemented");
  }

  const auto view_ref = project.call<fea::ViewRef>("create_view", demo::overview());
  const auto views = project.call<tessarin::Batch<fea::View>>("list_views", fea::ListViews{}).items;
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].uid, view_ref.uid.value());
  EXPECT_EQ(views[0].camera, demo::overview().camera);

  const auto put = project.call<tessarin::dataflow::PutFlowResult>("put_flow", demo::post_processing_flow());
  // The flow's id is optional in the reply, so it is checked before it is used to read the flow
  // back.
  ASSERT_TRUE(put.id.hasvalue());
  tessarin::dataflow::GetFlow get;
  get.id = put.id.value();
  const auto flow = project.call<tessarin::dataflow::GetFlowResult>("get_flow", get).flow;
  EXPECT_EQ(flow.graph, demo::post_processing_flow().flow.graph);
  EXPECT_EQ(flow.meta.display_name, "beam design");
}

TEST_P(Scenario, TheWholeDemoModel) {
  feactl::RpcClient client(server_->endpoint());
  std::ostringstream progress;
  // Each encoding gets its own file, e.g. "demo-json.db" and "demo-cb2.db", so the three runs of
  // this test do not meet in one project on the shared server.
  const auto result = feactl::run_demo(
      client, std::string("demo-") + encoding_name(GetParam()) + ".db", progress, GetParam());
  EXPECT_FALSE(result.project.empty());
  // The progress text shows that the run reached the export step.
  EXPECT_NE(progress.str().find("(export the input decks, export_jobdeck)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Scenario,
                         ::testing::Values(Encoding::json, Encoding::compact_binary_v1,
                                           Encoding::compact_binary_v2),
                         [](const auto& info) { return std::string(encoding_name(info.param)); });

}  // namespace
}  // namespace e2e
