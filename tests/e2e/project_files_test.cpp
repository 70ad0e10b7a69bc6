// Project files as a client meets them over HTTP: what `open` refuses at once,
// opens that wait on the file system without holding up others, and the bound
// on open projects, under which every project keeps answering with its data.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "project_session.h"
#include "server_process.h"
#include "socket_file.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string open_project(const ServerProcess& server, const std::string& name) {
  feactl::RpcClient client(server.endpoint());
  tessarin::model::OpenProjectRequest request;
  request.filename = name;
  return feactl::call<tessarin::model::OpenProjectResponse>(client, manager_id(), "open", request).instance_id;
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry below `folder`, links as links, with what it holds.
std::vector<std::string> snapshot(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string line = entry.path().string();
    if (entry.is_symlink()) line += " -> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) line += " = " + bytes_of(entry.path());
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A transaction of another program that keeps every other connection out of
// the file until it ends.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~ExclusiveLock() { release(); }
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// A project file the server has not opened yet: a copy of one it made.
void copy_of_a_project(const ServerProcess& server, const std::string& name) {
  open_project(server, "template-for-" + name);
  fs::copy_file(server.projects() / ("template-for-" + name), server.projects() / name);
}

// Each used to be opened: a folder or FIFO made every open wait a minute, a
// link to nothing created the file wherever it pointed, and a file that is no
// project answered 200 and broke every later call.
TEST(ProjectFiles, OpenRefusesAtOnceWhatCannotBeAProjectAndChangesNothing) {
  ServerProcess server;
  const fs::path projects = server.projects();
  const fs::path outside = server.directory() / "outside";
  fs::create_directories(projects / "sub");
  fs::create_directories(outside);
  ASSERT_EQ(mkfifo((projects / "fifo.db").c_str(), 0600), 0);
  tessarin::test::make_socket_file(projects / "socket.db");
  fs::create_symlink("missing.db", projects / "dangling_in.db");
  fs::create_symlink(outside / "new.db", projects / "dangling_out.db");
  fs::create_symlink("dangling_out.db", projects / "chain_out.db");
  open_project(server, "whole.db");
  const std::string whole = bytes_of(projects / "whole.db");
  std::ofstream(projects / "empty.db").flush();
  std::ofstream(projects / "text.db") << "not a database";
  std::ofstream(projects / "truncated.db", std::ios::binary) << whole.substr(0, whole.size() / 2);
  {
    sqlite3* db = nullptr;
    sqlite3_open((projects / "other.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE other (x INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const auto before = snapshot(server.directory());

  const struct {
    std::string name;
    int status;
    std::string error;  // its beginning
  } cases[] = {
      {".", 422, "Not a file name: ."},
      {"sub", 422, "Not a regular file (a folder): sub"},
      {"sub/", 422, "Not a file name: sub/"},
      {"fifo.db", 422, "Not a regular file (a FIFO): fifo.db"},
      {"socket.db", 422, "Not a regular file (a socket): socket.db"},
      {"dangling_in.db", 422, "Link to a missing file: dangling_in.db"},
      {"dangling_out.db", 403, "Path outside the projects folder: dangling_out.db"},
      {"chain_out.db", 403, "Path outside the projects folder: chain_out.db"},
      {"empty.db", 422, "not a project file: the file is empty"},
      {"text.db", 422, "not a project file: not a SQLite database"},
      {"truncated.db", 422, "not a project file: damaged SQLite database"},
      {"other.db", 422, "not a project file: missing tables db_info, db_log,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = Clock::now();
    try {
      open_project(server, c.name);
      ADD_FAILURE() << "opened";
    } catch (const feactl::CallFailed& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << e.what();
    }
    // Not the database library's login timeout of 60 s.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
  }
  EXPECT_EQ(snapshot(server.directory()), before) << "a refused open changed or made a file";
}

TEST(ProjectFiles, OpenWaitingForALockedFileHoldsUpNoOtherOpen) {
  ServerProcess server;
  copy_of_a_project(server, "locked.db");
  ExclusiveLock lock(server.projects() / "locked.db");

  std::atomic<bool> waiting_open_done{false};
  std::string locked_id;
  std::thread waiting([&] {
    try {
      locked_id = open_project(server, "locked.db");
    } catch (const std::exception& e) {
      locked_id = e.what();
    }
    waiting_open_done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string first = open_project(server, "a.db");
  const std::string second = open_project(server, "b.db");
  feactl::RpcClient client(server.endpoint());
  const auto listed = feactl::call<tessarin::model::ProjectList>(client, manager_id(), "list_",
                                                                 tessarin::model::ListProjectRequest{});
  EXPECT_FALSE(waiting_open_done) << "the locked file was not waited for";

  lock.release();
  waiting.join();
  EXPECT_EQ(listed.projects.size(), 3u);  // the template, a.db, b.db
  EXPECT_NE(locked_id, first);
  EXPECT_NE(locked_id, second);
  EXPECT_EQ(locked_id, fea::Project_Metadata::GlobalInstanceID + ":3") << "indices in order of opening";
}

// Far more projects than the server may hold open, or than it has file
// descriptors for: each is closed and opened again as it is called.
TEST(ProjectFiles, EveryProjectKeepsAnsweringBeyondTheBoundAndTheDescriptors) {
  constexpr int kProjects = 100;
  ServerProcess server(ServerConfig{{"--max-open-projects", "8", "--max-connections", "8"}, {}, "", 64});
  std::vector<std::string> ids;
  for (int i = 0; i < kProjects; ++i) {
    ProjectSession project(server.endpoint(), "p" + std::to_string(i) + ".db");
    fea::AddDesignCaseInfoRequest request;
    request.name = "case of p" + std::to_string(i);
    project.call<fea::AddDesignCaseInfoReply>("add_designcase", request);
    ids.push_back(project.id());
  }
  feactl::RpcClient client(server.endpoint());
  for (int i = 0; i < kProjects; ++i) {
    const auto cases = feactl::call<fea::DesignCaseInfoReply>(client, ids[i], "get_designcase",
                                                              fea::GetDesignCaseInfoRequest{});
    ASSERT_EQ(cases.dc_infos.size(), 2u) << ids[i];
    EXPECT_EQ(cases.dc_infos[1].name, "case of p" + std::to_string(i));
  }
  const std::string log = server.log_text();
  EXPECT_NE(log.find("p0.db, the least recently used of more than 8 open projects"), std::string::npos);
  EXPECT_NE(log.find(": reopened " + (fs::canonical(server.projects()) / "p0.db").string()), std::string::npos);
}

TEST(ProjectFiles, ACallInFlightIsNeverCutByAnotherProjectsOpening) {
  ServerProcess server(ServerConfig{{"--max-open-projects", "1"}, {}, ""});
  ProjectSession busy(server.endpoint(), "busy.db");
  ExclusiveLock lock(server.projects() / "busy.db");

  fea::DesignCaseInfoReply answered;
  std::string failure;
  std::thread in_flight([&] {
    try {
      ProjectSession same(server.endpoint(), "busy.db");
      answered = same.call<fea::DesignCaseInfoReply>("get_designcase", fea::GetDesignCaseInfoRequest{});
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  open_project(server, "other.db");
  open_project(server, "third.db");
  lock.release();
  in_flight.join();

  ASSERT_EQ(failure, "");
  ASSERT_EQ(answered.dc_infos.size(), 1u);
  EXPECT_EQ(answered.dc_infos[0].name, "default");
  EXPECT_EQ(busy.call<fea::DesignCaseInfoReply>("get_designcase", fea::GetDesignCaseInfoRequest{}).dc_infos.size(),
            1u);
}

}  // namespace
}  // namespace e2e
