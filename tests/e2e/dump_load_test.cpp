// `feactl dump` and `feactl load` on projects the server built: a dump, loaded
// into a new file and dumped again, gives the same text, and the new file
// holds the same rows with the same bytes; a faulty dump is refused with
// where its fault is and leaves no file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "child_process.h"
#include "demo_model.h"
#include "dump/sqlite_handles.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode, so texts are compared byte for byte.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every row of every table of `file`, in rowid order, with each value's
// storage class and exact bytes: equal texts mean equal contents.
std::string contents_of(const fs::path& file) {
  using namespace feactl::dump;
  // Tables are ordered by name and rows by rowid, so two files with the same rows in the same
  // order give equal text.
  const Database database = open_database(file.string(), SQLITE_OPEN_READONLY);
  std::vector<std::string> tables;
  {
    const Statement listing =
        prepare(database.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (step(database.get(), listing.get()))
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(listing.get(), 0)));
  }
  std::ostringstream out;
  for (const auto& table : tables) {
    out << table << '\n';
    const Statement rows = prepare(database.get(), "SELECT * FROM \"" + table + "\" ORDER BY rowid");
    while (step(database.get(), rows.get())) {
      for (int column = 0; column < sqlite3_column_count(rows.get()); ++column) {
        const int type = sqlite3_column_type(rows.get(), column);
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), column));
        // The storage class comes before the bytes, so integer 1 and text "1" differ.
        // sqlite3_column_blob is called before sqlite3_column_bytes, so the length matches the raw
        // bytes, even for text. NULL gives empty bytes.
        out << type << ':' << std::string(bytes ? bytes : "", sqlite3_column_bytes(rows.get(), column)) << '|';
      }
      out << '\n';
    }
  }
  return out.str();
}

class DumpLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<ServerProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  // FEA_SERVER points feactl at the suite's server. Any inherited FEA_SERVER is dropped in favour
  // of this entry.
  static Finished feactl(std::vector<std::string> arguments) {
    Command command;
    command.arguments = {feactl_executable()};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    command.environment = {"FEA_SERVER=" + server_->url()};
    return run(command);
  }

  // Dumps and rebuilt files go into the server's directory, outside its projects directory.
  static fs::path output(const std::string& name) { return server_->directory() / name; }

  // dump, load, dump again: the texts and the files' contents must agree.
  static void expect_round_trip(const std::string& project) {
    // The first comparison checks the dump texts and the second the stored bytes, since equal text
    // could still hide different values.
    const fs::path original = server_->projects() / project;
    const fs::path first = output(project + ".json"), second = output(project + ".again.json");
    const fs::path rebuilt = output("rebuilt-" + project);
    const auto dumped = feactl({"dump", original.string(), "--out", first.string()});
    ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
    const auto loaded = feactl({"load", first.string(), rebuilt.string()});
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    const auto again = feactl({"dump", rebuilt.string(), "--out", second.string()});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(read_file(first), read_file(second));
    EXPECT_EQ(contents_of(original), contents_of(rebuilt));
  }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> DumpLoad::server_;

TEST_F(DumpLoad, DemoModelRoundTrips) {
  // The demo project is made through the server and lands under projects(), where
  // expect_round_trip reads it.
  ASSERT_EQ(feactl({"demo", "demo.db"}).exit_code, 0);
  expect_round_trip("demo.db");

  // Through the server, from a snapshot, the dump is the same as of the file.
  const auto remote = feactl({"dump", "--remote", "demo.db"});
  ASSERT_EQ(remote.exit_code, 0) << remote.err;
  EXPECT_EQ(remote.out, read_file(output("demo.db.json")));
}

// Every record kind, with what JSON and text make hard: NaN, infinities,
// negative zero, the extremes of double, long and non-ASCII texts, empty
// lists and maps. Sent in Compact Binary, which carries NaN as it is.
TEST_F(DumpLoad, UnusualValuesRoundTrip) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // The text repeats until it passes 100000 bytes, mixing multibyte UTF-8 with quotes, backslashes
  // and control characters.
  std::string long_text;
  while (long_text.size() < 100000) long_text += "Stütze Ø 30 — 柱 🏗 \"quoted\" \\ \t\n";

  ProjectSession project(server_->endpoint(), "unusual.db", feactl::Encoding::compact_binary_v2);
  namespace demo = feactl::demo;

  fea::Material material = demo::concrete();
  material.name = long_text;
  material.emod = nan;
  material.gmod = infinity;
  material.kmod = -infinity;
  material.mue = -0.0;
  // denorm_min is the smallest subnormal double, and max is the largest finite one.
  material.alpha = std::numeric_limits<double>::denorm_min();
  material.rho = std::numeric_limits<double>::max();
  material.extprops.values.clear();
  project.call<fea::MaterialRef>("create_material", material);

  fea::CreateCrossSection section = demo::edge_beam_section_values();
  section.cross_section.name = "";
  section.cross_section.area = nan;
  // 0.1 + 0.2 is not exactly 0.3 in double, so any decimal rounding in the dump would change the
  // last bits and fail the byte comparison.
  section.cross_section.iy = 0.1 + 0.2;
  project.call<fea::CrossSectionCreated>("create_cross_section", section);
  fea::CreateCrossSection outlined = demo::edge_beam_section_values();
  outlined.cross_section.number = 2;
  project.call<fea::CrossSectionCreated>("create_cross_section", outlined);
  auto outline = demo::edge_beam_section_outline();
  // Key and number are both 2, so the outline belongs to the second section created just above.
  outline.key = outline.value.number = 2;
  outline.value.boundary.points.front().x = -infinity;
  project.call<tessarin::GenericReply>("upsert_cross_section_geometry", outline);

  fea::CREATE entities = demo::entities();
  entities.entities[0].spt.value().position.x = nan;
  entities.entities[0].spt.value().position.y = -0.0;
  entities.entities[0].spt.value().supports.value().clear();
  entities.entities[1].guid = long_text;
  entities.entities[1].properties["note"].value_string.set(long_text);
  entities.entities[1].properties["empty"].value_blob.set();
  entities.entities[5].sar.value().loops.clear();
  project.call<tessarin::GenericReply>("add_object", entities);

  fea::View view = demo::overview();
  view.name = long_text;
  view.camera.position.z = infinity;
  project.call<fea::ViewRef>("create_view", view);

  auto flow = demo::post_processing_flow();
  flow.flow.meta.display_name = long_text;
  flow.flow.graph.links.clear();
  flow.flow.graph.nodes[0].value().outlets.clear();
  flow.flow.graph.nodes[1].value().ui_pos.y = nan;
  project.call<tessarin::dataflow::PutFlowResult>("put_flow", flow);

  fea::AddFiniteElements elements = demo::finite_elements();
  elements.nodes[0].position.z = -infinity;
  elements.nodes[1].position.x = std::numeric_limits<double>::lowest();
  project.call<tessarin::GenericReply>("add_finite_elements", elements);

  expect_round_trip("unusual.db");
}

// Enough rows that the dump's paging, buffering and the load's batches all
// turn over many times.
TEST_F(DumpLoad, LargeGeneratedModelRoundTrips) {
  // 120 × 120 = 14400 nodes, numbered 1 to 14400 by 1 + column + 120 * row, and 119 × 119 = 14161
  // quads.
  constexpr int side = 120;  // nodes per row
  ProjectSession project(server_->endpoint(), "large.db", feactl::Encoding::compact_binary_v2);
  project.call<tessarin::GenericReply>("add_db_log", feactl::demo::calculation_run());
  project.call<tessarin::GenericReply>("add_loadcases", feactl::demo::load_cases(1));

  fea::AddFiniteElements elements;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      fea::FENode node;
      node.number = 1 + column + side * row;
      node.position.x = column * 0.1;
      node.position.y = row / 3.0;
      elements.nodes.push_back(node);
      // The last row and the last column start no quad, because its far nodes would lie off the
      // grid.
      if (row + 1 == side || column + 1 == side) continue;
      fea::FEQuad quad;
      quad.number = 1 + column + side * row;
      quad.node0 = node.number;
      quad.node1 = node.number + 1;
      // node2 is one row up and one to the right, and node3 one row up, so node 1 gives the quad
      // 1, 2, 122, 121.
      quad.node2 = node.number + side + 1;
      quad.node3 = node.number + side;
      elements.quads.push_back(quad);
    }
  }
  project.call<tessarin::GenericReply>("add_finite_elements", elements);

  fea::AddResultRequest results;
  for (const auto& node : elements.nodes) {
    fea::NodeResult result;
    result.element = node.number;
    result.lc = feactl::demo::dead_load;
    // sin gives each node a different value, so rows paired with the wrong node would show in the
    // comparison.
    result.uz = -1e-4 * std::sin(node.number);
    results.node_results.push_back(result);
  }
  project.call<tessarin::GenericReply>("add_result", results);

  expect_round_trip("large.db");
}

TEST_F(DumpLoad, FaultyDumpsAreRefusedWithTheirPlace) {
  ASSERT_EQ(feactl({"demo", "faulty.db"}).exit_code, 0);
  const fs::path good = output("faulty.json");
  ASSERT_EQ(feactl({"dump", (server_->projects() / "faulty.db").string(), "--out", good.string()}).exit_code, 0);
  const std::string text = read_file(good);

  // A missing pattern is reported, and the text is then returned unchanged.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
  };
  struct Case {
    const char* name;
    std::string dump;
    const char* place;
  };
  const Case cases[] = {
      {"cut short", text.substr(0, text.size() / 2), "faulty-case.json:"},
      {"not JSON", replaced("\"tables\": {", "\"tables\": {,"), "faulty-case.json:"},
      {"undecodable record", replaced(R"({"FENode": {"number": 2,)", R"({"FENode": {"number": "two",)"),
       "tables/node/1/raw/FENode"},
      {"duplicate key", replaced(R"({"number": 2, "x": 1.0)", R"({"number": 1, "x": 1.0)"), "tables/node/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same paths serve every case. The target must never be created, so each case starts
    // without it.
    const fs::path dump = output("faulty-case.json"), target = output("faulty-new.db");
    std::ofstream(dump, std::ios::binary | std::ios::trunc) << c.dump;
    const auto loaded = feactl({"load", dump.string(), target.string()});
    EXPECT_EQ(loaded.exit_code, 1);
    EXPECT_NE(loaded.err.find(c.place), std::string::npos) << loaded.err;
    EXPECT_FALSE(fs::exists(target));
    // No ".part-" file may remain in the directory, so a refused load leaves no temporary file
    // behind.
    for (const auto& entry : fs::directory_iterator(server_->directory()))
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
  }

  // An existing file is never replaced.
  const fs::path existing = output("existing.db");
  // "keep" is not a database. Loading must still refuse the existing file with exit code 1 and
  // leave its bytes untouched.
  std::ofstream(existing) << "keep";
  EXPECT_EQ(feactl({"load", good.string(), existing.string()}).exit_code, 1);
  EXPECT_EQ(read_file(existing), "keep");
}

}  // namespace
}  // namespace e2e
