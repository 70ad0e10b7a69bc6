// Putting a whole project file onto a server and taking one away, as a
// fleet's rebalancing does: what the two routes refuse, that nothing is left
// behind by a refusal, and what clients of a removed project see.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "dump/sqlite_handles.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* token = "files-token-7";
constexpr std::uint64_t upload_limit = 150000;  // beyond the demo project's 100 KiB

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Names in the projects folder that no client asked for: hidden files of
// arrivals, and journals.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || name.ends_with("-journal")) names.push_back(name);
  }
  return names;
}

feactl::CallFailed failure_of(const feactl::HttpReply& reply) { return feactl::call_failure(reply); }

class ProjectFileRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<ServerProcess>(
        ServerConfig{{"--upload-limit", std::to_string(upload_limit)}, {}, token});
    Command demo;
    demo.arguments = {feactl_executable(), "demo", "source.db"};
    demo.environment = {"FEA_SERVER=" + server_->url(), std::string("FEA_SERVER_TOKEN=") + token};
    ASSERT_EQ(run(demo).exit_code, 0);
    whole_ = bytes_of(server_->projects() / "source.db");
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  // Writes `bytes` to a file outside the projects folder and PUTs it.
  static feactl::HttpReply put(const std::string& path, const std::string& bytes,
                               const std::string& client_token = token) {
    const fs::path file = server_->directory() / "upload.db";
    write_bytes(file, bytes);
    std::ifstream in(file, std::ios::binary);
    feactl::RpcClient client(feactl::Endpoint{server_->url(), client_token});
    return client.upload(path, "application/vnd.sqlite3", in, bytes.size());
  }

  static feactl::HttpReply remove(const std::string& path, const std::string& client_token = token) {
    feactl::RpcClient client(feactl::Endpoint{server_->url(), client_token});
    return client.remove(path);
  }

  static std::unique_ptr<ServerProcess> server_;
  static std::string whole_;  // a whole project file
};

std::unique_ptr<ServerProcess> ProjectFileRoutes::server_;
std::string ProjectFileRoutes::whole_;

// A SQLite database that has none of a project's tables.
std::string foreign_database(const fs::path& file) {
  {
    const auto database = feactl::dump::open_database(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    feactl::dump::execute(database.get(), "CREATE TABLE other (x INTEGER)");
  }
  return bytes_of(file);
}

// The project with one of its pages overwritten: its header and schema are
// intact, so only a check of every page finds the damage.
std::string damaged(std::string project) {
  const std::size_t page = 4096;
  EXPECT_GT(project.size(), 10 * page);
  for (std::size_t i = project.size() - 3 * page; i < project.size() - 2 * page; ++i) project[i] = '\x5a';
  return project;
}

TEST_F(ProjectFileRoutes, PutPlacesOnlyAWholeProjectUnderAFreeName) {
  ASSERT_EQ(put("/projects/taken.db/snapshot", whole_).status, 201);
  struct Case {
    const char* name;
    std::string path;
    std::string bytes;
    std::string client_token;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"token missing", "/projects/a.db/snapshot", whole_, "", 401, "Missing bearer token"},
      {"leaves the folder", "/projects/..%2Fa.db/snapshot", whole_, token, 403, "outside the projects folder"},
      {"absolute", "/projects/%2Ftmp%2Fa.db/snapshot", whole_, token, 403, ""},
      {"not SQLite", "/projects/a.db/snapshot", std::string(8192, 't'), token, 422,
       "not a project file: not a SQLite database"},
      {"empty", "/projects/a.db/snapshot", "", token, 422, "not a project file: the file is empty"},
      {"other tables", "/projects/a.db/snapshot", foreign_database(server_->directory() / "foreign.db"), token, 422,
       "not a project file: missing tables"},
      {"damaged page", "/projects/a.db/snapshot", damaged(whole_), token, 422,
       "not a project file: damaged SQLite database"},
      {"cut short", "/projects/a.db/snapshot", whole_.substr(0, whole_.size() / 2), token, 422,
       "not a project file: damaged SQLite database"},
      {"name taken", "/projects/taken.db/snapshot", whole_, token, 409,
       "A project file of that name exists: taken.db"},
      {"name of a build", "/projects/.a.db.new-abcdef/snapshot", whole_, token, 403, "reserved"},
      {"too large", "/projects/a.db/snapshot", std::string(upload_limit + 1, 'x'), token, 413, "exceeds the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const feactl::HttpReply reply = put(c.path, c.bytes, c.client_token);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_NE(std::string(failure_of(reply).what()).find(c.message), std::string::npos) << reply.body;
    EXPECT_FALSE(fs::exists(server_->projects() / "a.db"));
    EXPECT_FALSE(fs::exists(server_->directory() / "a.db"));
    EXPECT_EQ(leftovers(server_->projects()), std::vector<std::string>{});
  }
  EXPECT_EQ(bytes_of(server_->projects() / "taken.db"), whole_) << "a refused PUT must not touch the file";

  // Placed: byte for byte what was sent, and a project like any other.
  const feactl::HttpReply placed = put("/projects/site/placed.db/snapshot", whole_);
  ASSERT_EQ(placed.status, 201) << placed.body;
  EXPECT_EQ(bytes_of(server_->projects() / "site" / "placed.db"), whole_);
  EXPECT_EQ(ProjectSession(server_->endpoint(), "site/placed.db").count("entity"),
            ProjectSession(server_->endpoint(), "source.db").count("entity"));
  EXPECT_EQ(leftovers(server_->projects()), std::vector<std::string>{});
}

TEST_F(ProjectFileRoutes, DeleteRefusesWhatItCannotRemove) {
  ASSERT_EQ(put("/projects/kept.db/snapshot", whole_).status, 201);
  struct Case {
    const char* name;
    std::string path;
    std::string client_token;
    int status;
  };
  const Case cases[] = {
      {"token missing", "/projects/kept.db", "", 401},
      {"leaves the folder", "/projects/..%2Fkept.db", token, 403},
      {"no such file", "/projects/missing.db", token, 404},
      {"a folder", "/projects/site", token, 422},
  };
  fs::create_directories(server_->projects() / "site");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(remove(c.path, c.client_token).status, c.status);
  }
  EXPECT_EQ(bytes_of(server_->projects() / "kept.db"), whole_);
}

// The project's service refuses every call after the removal instead of
// opening (and so making) the file again, and the name is free for a new
// project, under a new service id.
TEST_F(ProjectFileRoutes, DeleteClosesAnOpenProjectForGood) {
  ASSERT_EQ(put("/projects/gone.db/snapshot", whole_).status, 201);
  ProjectSession project(server_->endpoint(), "gone.db");
  const std::uint32_t entities = project.count("entity");
  ASSERT_GT(entities, 0u);

  const feactl::HttpReply removed = remove("/projects/gone.db");
  ASSERT_EQ(removed.status, 200) << removed.body;
  EXPECT_FALSE(fs::exists(server_->projects() / "gone.db"));

  try {
    project.count("entity");
    ADD_FAILURE() << "a removed project answered";
  } catch (const feactl::CallFailed& e) {
    EXPECT_EQ(e.status(), 404);
    EXPECT_STREQ(e.what(), "Project removed from this server: gone.db");
  }
  EXPECT_FALSE(fs::exists(server_->projects() / "gone.db"));
  EXPECT_EQ(remove("/projects/gone.db").status, 404);

  ProjectSession again(server_->endpoint(), "gone.db");
  EXPECT_NE(again.id(), project.id());
  EXPECT_EQ(again.count("entity"), 0u);
  Command list;
  list.arguments = {feactl_executable(), "list"};
  list.environment = {"FEA_SERVER=" + server_->url(), std::string("FEA_SERVER_TOKEN=") + token};
  const Finished listed = run(list);
  EXPECT_EQ(listed.out.find(project.id() + "\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(again.id() + "\t"), std::string::npos) << listed.out;
}

// Calls keep coming while the project is removed: each one is answered as
// before the removal or refused as after it, and none brings the file back.
TEST_F(ProjectFileRoutes, CallsDuringARemovalFindTheProjectWholeOrGone) {
  ASSERT_EQ(put("/projects/busy.db/snapshot", whole_).status, 201);
  ProjectSession probe(server_->endpoint(), "busy.db");
  const std::uint32_t entities = probe.count("entity");
  std::atomic<int> answered = 0;
  std::atomic<bool> finished = false;
  std::string unexpected;
  std::thread caller([&] {
    ProjectSession project(server_->endpoint(), "busy.db");
    unexpected = "the project answered 5000 calls";
    for (int i = 0; i < 5000; ++i) {
      try {
        if (project.count("entity") != entities) unexpected = "a wrong count";
        ++answered;
      } catch (const feactl::CallFailed& e) {
        unexpected = e.status() == 404 ? "" : e.what();
        break;
      }
    }
    finished = true;
  });
  while (answered < 20 && !finished) std::this_thread::yield();
  EXPECT_EQ(remove("/projects/busy.db").status, 200);
  caller.join();
  EXPECT_EQ(unexpected, "");
  EXPECT_FALSE(fs::exists(server_->projects() / "busy.db"));
}

}  // namespace
}  // namespace e2e
