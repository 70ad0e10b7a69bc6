// Copies of a project taken over HTTP while the server serves it: the route
// and `feactl snapshot`, what they refuse, and what a copy taken in the
// middle of other clients' writes holds.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.h"
#include "dump/project_dump.h"
#include "dump/sqlite_handles.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The whole suite shares this token: the server requires it, and feactl sends it unless a test
// passes another.
constexpr const char* token = "snapshot-token-7";

// integrity_check returns one row per problem, or a single "ok" row. The rows are joined without a
// separator, so a sound file gives exactly "ok".
std::string integrity_of(const fs::path& file) {
  const auto database = feactl::dump::open_database(file.string(), SQLITE_OPEN_READONLY);
  const auto check = feactl::dump::prepare(database.get(), "PRAGMA integrity_check");
  std::string verdict;
  while (feactl::dump::step(database.get(), check.get()))
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  return verdict;
}

// Comparing two dumps compares the projects' contents rather than their bytes.
std::string dump_of(const fs::path& file) {
  std::ostringstream out;
  feactl::dump::dump_project(file.string(), out);
  return out.str();
}

// Whatever a snapshot leaves in a folder: the route's temporary files in the
// projects folder, feactl's beside its target.
std::vector<std::string> leftovers(const fs::path& folder) {
  // Only the top level of the folder is scanned, because directory_iterator does not recurse.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".snapshot-") || name.find(".part-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// 12 MiB of entities: several steps of a copy.
void fill_beyond_one_step(const feactl::Endpoint& server, const std::string& file) {
  ProjectSession project(server, file);
  fea::CREATE filler;
  for (int i = 0; i < 12; ++i) {
    fea::Entity entity;
    entity.guid = "filler-" + std::to_string(i);
    // The numbers 100000 to 100011 lie above any writer number in the later test, whose highest is
    // 1*10000 + 399*10 + 2 = 13992.
    entity.no = 100000 + i;
    entity.properties["text"].value_string.set() = std::string(std::size_t{1} << 20, static_cast<char>('a' + i));
    filler.entities.push_back(entity);
  }
  project.call<tessarin::GenericReply>("add_object", filler);
}

class Snapshot : public ::testing::Test {
 protected:
  // One server with the token serves every test in the suite. If it fails to start, server_ stays
  // null and each test then fails in SetUp instead of dereferencing it.
  static void SetUpTestSuite() { server_ = std::make_unique<ServerProcess>(ServerConfig{{}, {}, token}); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  static Finished feactl(std::vector<std::string> arguments, std::string client_token = token) {
    Command command;
    command.arguments = {feactl_executable()};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    // feactl finds the server and the token only through its environment. A test can pass a
    // different token to provoke a refusal.
    command.environment = {"FEA_SERVER=" + server_->url(), "FEA_SERVER_TOKEN=" + client_token};
    return run(command);
  }

  // Copies are written inside the server's temporary directory, outside its projects folder, and
  // are removed along with it.
  static fs::path output(const std::string& name) { return server_->directory() / name; }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> Snapshot::server_;

TEST_F(Snapshot, CopiesTheProjectAsTheServerHoldsIt) {
  // demo creates demo.db in the projects folder. The snapshot is then checked twice: as a sound
  // SQLite file, and as holding the same content as the served file.
  const auto demo = feactl({"demo", "demo.db"});
  ASSERT_EQ(demo.exit_code, 0) << demo.err;

  const fs::path copy = output("demo-copy.db");
  const auto taken = feactl({"snapshot", "demo.db", copy.string()});
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_EQ(integrity_of(copy), "ok");
  EXPECT_EQ(dump_of(copy), dump_of(server_->projects() / "demo.db"));

  // A second snapshot replaces the first file.
  const auto again = feactl({"snapshot", "demo.db", copy.string()});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(dump_of(copy), dump_of(server_->projects() / "demo.db"));

  // Neither the projects folder nor the folder of the target may keep a temporary file from either
  // snapshot.
  EXPECT_EQ(leftovers(server_->projects()), std::vector<std::string>{});
  EXPECT_EQ(leftovers(server_->directory()), std::vector<std::string>{});
}

// A project on disk that no client opened yet is opened for the copy, as
// `open` would open it.
TEST_F(Snapshot, OpensAProjectNoClientHasOpened) {
  // Copying the file on disk under a new name gives a project the server has never opened, with
  // content known to equal closed-source.db.
  ASSERT_EQ(feactl({"demo", "closed-source.db"}).exit_code, 0);
  fs::copy_file(server_->projects() / "closed-source.db", server_->projects() / "never-opened.db");

  const fs::path copy = output("never-opened-copy.db");
  const auto taken = feactl({"snapshot", "never-opened.db", copy.string()});
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_EQ(dump_of(copy), dump_of(server_->projects() / "closed-source.db"));
}

TEST_F(Snapshot, RefusalsLeaveNoFile) {
  // Opening refusals.db first means the wrong-token case names an existing project, so it is the
  // token alone that is refused.
  ASSERT_EQ(feactl({"open", "refusals.db"}).exit_code, 0);
  struct Case {
    const char* name;
    std::string project;
    std::string client_token;
    const char* message;
  };
  const Case cases[] = {
      {"name leaving the folder", "../outside.db", token, "Path outside the projects folder"},
      {"absolute name", "/etc/passwd", token, "Absolute paths are not allowed"},
      {"missing project", "no-such-project.db", token, "Unknown project: no-such-project.db"},
      {"wrong token", "refusals.db", "not-the-token", "Wrong bearer token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = output("refused.db");
    // Every case must fail with exit code 1, print its own message, and create neither the target
    // nor a temporary file.
    const auto finished = feactl({"snapshot", c.project, target.string()}, c.client_token);
    EXPECT_EQ(finished.exit_code, 1);
    EXPECT_NE(finished.err.find(c.message), std::string::npos) << finished.err;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(leftovers(server_->directory()), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(server_->projects() / "no-such-project.db")) << "a snapshot must not create a project";
  EXPECT_EQ(leftovers(server_->projects()), std::vector<std::string>{});
}

TEST_F(Snapshot, RouteAnswersOnlyItsOwnRequests) {
  ASSERT_EQ(feactl({"open", "route.db"}).exit_code, 0);
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    int status;
  };
  // %2F decodes to '/', so the last name reads ../route.db, and the test expects 403 rather than
  // 404 for it.
  const Case cases[] = {
      {"post", "POST", "/projects/route.db/snapshot", 405},
      {"no name", "GET", "/projects//snapshot", 404},
      {"other suffix", "GET", "/projects/route.db/copy", 404},
      {"escaped escape", "GET", "/projects/..%2Froute.db/snapshot", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    feactl::RpcClient client(server_->endpoint());
    const feactl::HttpReply reply =
        c.method == "POST" ? client.post(c.path, "application/json", "{}") : client.get(c.path);
    EXPECT_EQ(reply.status, c.status) << reply.body;
  }
  feactl::RpcClient client(server_->endpoint());
  const auto reply = client.get("/projects/route.db/snapshot");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "application/vnd.sqlite3");
  // The length 16 keeps the trailing NUL of the SQLite header, which constructing from the bare
  // literal would drop.
  EXPECT_TRUE(reply.body.starts_with(std::string("SQLite format 3\0", 16)));
}

// Writers add batches of entities, each batch one request; every snapshot
// taken meanwhile must be a sound database holding, for each writer, its
// first few batches whole and nothing of the later ones. The project is
// several copy steps large, so the writes land between the steps.
TEST_F(Snapshot, HoldsWholeRequestsWhileClientsWrite) {
  constexpr int writers = 2;
  constexpr int batch_size = 3;
  constexpr int max_batches = 400;
  constexpr int snapshots = 3;

  // The project is filled first, so each snapshot spans several copy steps.
  fill_beyond_one_step(server_->endpoint(), "busy.db");

  // stop ends the writers once the snapshots are done. A writer also stops on its own after 400
  // batches.
  std::atomic<bool> stop = false;
  std::mutex mutex;
  std::vector<std::string> errors;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      try {
        ProjectSession project(server_->endpoint(), "busy.db");
        for (int b = 0; b < max_batches && !stop; ++b) {
          fea::CREATE batch;
          for (int e = 0; e < batch_size; ++e) {
            fea::Entity entity;
            // For example, writer 1's batch 7, entity 2 gets the guid w1-7-2 and the number 10000
            // + 70 + 2 = 10072.
            entity.guid = "w" + std::to_string(w) + "-" + std::to_string(b) + "-" + std::to_string(e);
            entity.no = w * 10000 + b * 10 + e;
            batch.entities.push_back(entity);
          }
          // Each batch is one request, so a snapshot must hold either all three of its entities or
          // none of them.
          project.call<tessarin::GenericReply>("add_object", batch);
        }
      } catch (const std::exception& error) {
        std::lock_guard lock(mutex);
        errors.push_back(error.what());
      }
    });
  }

  std::vector<fs::path> copies;
  // The snapshots are taken one after another from the main thread while both writers keep adding
  // batches.
  for (int s = 0; s < snapshots; ++s) {
    copies.push_back(output("busy-" + std::to_string(s) + ".db"));
    const auto taken = feactl({"snapshot", "busy.db", copies.back().string()});
    EXPECT_EQ(taken.exit_code, 0) << taken.err;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(errors, std::vector<std::string>{});

  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.filename().string());
    ASSERT_EQ(integrity_of(copy), "ok");
    const auto database = feactl::dump::open_database(copy.string(), SQLITE_OPEN_READONLY);
    // LIKE 'w%' picks only the writers' rows, since the filler guids begin with "filler-".
    const auto rows = feactl::dump::prepare(database.get(), "SELECT guid FROM entity WHERE guid LIKE 'w%'");
    std::map<int, std::map<int, int>> entities_per_batch;  // writer -> batch -> entities
    while (feactl::dump::step(database.get(), rows.get())) {
      int writer = 0, batch = 0, entity = 0;
      const std::string guid = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
      ASSERT_EQ(std::sscanf(guid.c_str(), "w%d-%d-%d", &writer, &batch, &entity), 3) << guid;
      ++entities_per_batch[writer][batch];
    }
    // std::map keeps the batches in ascending order, so counting up from 0 finds any gap. For
    // example, batches {0, 2} fail at 2, where 1 was expected. A writer with no rows at all is
    // simply absent and passes.
    for (const auto& [writer, batches] : entities_per_batch) {
      int expected_batch = 0;
      for (const auto& [batch, entities] : batches) {
        EXPECT_EQ(batch, expected_batch++) << "writer " << writer << " has a gap";
        EXPECT_EQ(entities, batch_size) << "writer " << writer << " batch " << batch << " is cut";
      }
    }
  }
  EXPECT_EQ(leftovers(server_->projects()), std::vector<std::string>{});
}

// With room for one open project, calls to another take the connection from
// under the copy between its steps; the copy starts over on the reopened one.
TEST(SnapshotBoundedConnections, SurvivesTheProjectLosingItsConnection) {
  // With room for only one open project, every call on other.db can force large.db's connection
  // closed.
  ServerProcess server(ServerConfig{{"--max-open-projects", "1"}, {}, ""});
  fill_beyond_one_step(server.endpoint(), "large.db");
  ProjectSession other(server.endpoint(), "other.db");

  std::atomic<bool> stop = false;
  std::thread caller([&] {
    // The caller stops at whichever comes first: 2000 counts or the end of the snapshot.
    for (int i = 0; i < 2000 && !stop; ++i) other.count("entity");
  });
  const fs::path copy = server.directory() / "large-copy.db";
  Command command;
  // This server has no token, so feactl gets only --server and no token variable.
  command.arguments = {feactl_executable(), "--server", server.url(), "snapshot", "large.db", copy.string()};
  const auto taken = run(command);
  stop = true;
  caller.join();
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_EQ(integrity_of(copy), "ok");
  EXPECT_EQ(dump_of(copy), dump_of(server.projects() / "large.db"));
  // Without "reopened" in the log, the copy never lost its connection, and the test would have
  // proved nothing.
  EXPECT_NE(server.log_text().find("reopened"), std::string::npos) << "the bound never closed the project";
}

}  // namespace
}  // namespace e2e
