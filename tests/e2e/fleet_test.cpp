// A fleet of three fea-servers behind HAProxy on loopback, as scripts/fleet.sh
// starts it: every project on exactly one node, a killed node's projects
// answering 503 while the others go on, all of them back once it is, and a
// fourth node taking over its share of them with `feactl fleet-rebalance`.
#include <gtest/gtest.h>

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "call_errors.h"
#include "child_process.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* token = "fleet-token-7";
constexpr int project_count = 100;

std::string project_name(int i) { return "p" + std::to_string(100 + i).substr(1) + ".db"; }

// What each project holds: one material whose name and modulus are its own.
std::string material_of(int i) {
  return R"({"name": "mat-)" + std::to_string(i) + R"(", "emod": )" + std::to_string(200000 + i) + "}";
}

bool haproxy_installed() {
  Command probe;
  probe.arguments = {"/bin/sh", "-c", "command -v haproxy"};
  return run(probe, 10s).exit_code == 0;
}

class Fleet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haproxy_installed()) GTEST_SKIP() << "haproxy is not installed (scripts/install-deps.sh installs it)";
    directory_ = make_temp_directory() / "fleet";
    const Finished started = fleet({"start", "3", directory_.string()});
    ASSERT_EQ(started.exit_code, 0) << started.err;
    read_urls();
    ASSERT_EQ(nodes_.size(), 3u);
  }

  void TearDown() override {
    if (directory_.empty()) return;
    const Finished stopped = fleet({"stop", directory_.string()});
    EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
    fs::remove_all(directory_.parent_path());
  }

  static Finished fleet(std::vector<std::string> arguments) {
    Command command;
    command.arguments = {FLEET_SCRIPT};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    command.environment = {"FEA_FLEET_PORT=0", "FEA_SERVER_BIN=" + server_executable(),
                           "FEACTL_BIN=" + feactl_executable(), std::string("FEA_SERVER_TOKEN=") + token};
    return run(command, 60s);
  }

  void read_urls() {
    std::ifstream urls(directory_ / "urls");
    std::string name, url;
    nodes_.clear();
    while (urls >> name >> url) {
      if (name == "proxy") proxy_ = url;
      else nodes_[name] = url;
    }
  }

  feactl::Endpoint proxy() const { return {proxy_, token}; }

  Finished rebalance() const {
    Command command;
    command.arguments = {feactl_executable(), "fleet-rebalance", proxy_};
    for (const auto& [node, url] : nodes_) command.arguments.push_back(url);
    command.environment = {std::string("FEA_SERVER_TOKEN=") + token};
    return run(command, 60s);
  }

  // Moves a project's file from node `from` to node `to` through the
  // servers' own routes, as a rebalancing would, but against the proxy.
  void move_by_hand(const std::string& name, const std::string& from, const std::string& to) {
    feactl::RpcClient source(feactl::Endpoint{nodes_.at(from), token});
    const feactl::HttpReply copy = source.get("/projects/" + name + "/snapshot");
    ASSERT_EQ(copy.status, 200);
    ASSERT_EQ(source.remove("/projects/" + name).status, 200);
    std::istringstream body(copy.body);
    feactl::RpcClient target(feactl::Endpoint{nodes_.at(to), token});
    ASSERT_EQ(target.upload("/projects/" + name + "/snapshot", "application/vnd.sqlite3", body, copy.body.size()).status,
              201);
  }

  static int moved_lines(const std::string& out) {
    std::istringstream lines(out);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.starts_with("moved ");
    return count;
  }

  // The nodes whose projects folder holds `name`.
  std::vector<std::string> holders(const std::string& name) const {
    std::vector<std::string> found;
    for (const auto& [node, url] : nodes_)
      if (fs::exists(directory_ / node / "projects" / name)) found.push_back(node);
    return found;
  }

  // The node that the proxy sends the project's requests to, as it names itself.
  std::string owner(const std::string& name) const {
    feactl::RpcClient client(proxy());
    client.set_project(name);
    return client.get("/healthz").node;
  }

  fs::path directory_;
  std::string proxy_;
  std::map<std::string, std::string> nodes_;  // name -> URL
};

// Opens the project through the proxy and reads back its materials' names and
// moduli; throws CallFailed when the proxy or the node refuses.
std::string materials_of(const feactl::Endpoint& proxy, const std::string& name) {
  feactl::RpcClient client(proxy);
  client.set_project(name);
  const std::string opened = client.call(manager_id(), "open", "application/json",
                                         R"({"filename": ")" + name + R"("})");
  const std::string id = Poco::JSON::Parser().parse(opened).extract<Poco::JSON::Object::Ptr>()->getValue<std::string>(
      "instance_id");
  const auto listed = Poco::JSON::Parser()
                          .parse(client.call(id, "list_materials", "application/json", "{}"))
                          .extract<Poco::JSON::Object::Ptr>();
  std::string text;
  const auto items = listed->getArray("items");
  for (std::size_t k = 0; items && k < items->size(); ++k) {
    const auto item = items->getObject(static_cast<unsigned>(k));
    text += item->getValue<std::string>("name") + "=" + std::to_string(item->getValue<double>("emod")) + ";";
  }
  return text;
}

// Whether the server at `url` stopped answering within a few seconds.
bool stops_answering(const std::string& url) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      feactl::RpcClient(feactl::Endpoint{url, token}, 1s).get("/healthz");
    } catch (const feactl::CannotConnect&) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::string expected_materials(int i) {
  return "mat-" + std::to_string(i) + "=" + std::to_string(static_cast<double>(200000 + i)) + ";";
}

TEST_F(Fleet, EachProjectLivesOnOneNodeAndALostNodeTakesOnlyItsOwn) {
  for (int i = 0; i < project_count; ++i) {
    feactl::RpcClient client(proxy());
    client.set_project(project_name(i));
    const std::string opened = client.call(manager_id(), "open", "application/json",
                                           R"({"filename": ")" + project_name(i) + R"("})");
    const std::string id =
        Poco::JSON::Parser().parse(opened).extract<Poco::JSON::Object::Ptr>()->getValue<std::string>("instance_id");
    client.call(id, "create_material", "application/json", material_of(i));
  }

  std::map<std::string, std::set<std::string>> projects_of;  // node -> projects
  for (int i = 0; i < project_count; ++i) {
    const std::string name = project_name(i);
    SCOPED_TRACE(name);
    const auto found = holders(name);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(owner(name), found[0]);
    EXPECT_EQ(materials_of(proxy(), name), expected_materials(i));
    projects_of[found[0]].insert(name);
  }
  for (const auto& [node, url] : nodes_) EXPECT_GE(projects_of[node].size(), 10u) << node << " holds too few";

  // feactl fleet-list names the same holders, asking each node directly.
  Command list;
  list.arguments = {feactl_executable(), "fleet-list"};
  for (const auto& [node, url] : nodes_) list.arguments.push_back(url);
  list.environment = {std::string("FEA_SERVER_TOKEN=") + token};
  const Finished listed = run(list);
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::map<std::string, std::set<std::string>> listed_projects;
  for (std::string node, url, name; lines >> node >> url >> name;) {
    EXPECT_EQ(url, nodes_[node]);
    listed_projects[node].insert(name);
  }
  EXPECT_EQ(listed_projects, projects_of);

  // Node 2 dies: its projects answer 503 naming it, every other one answers.
  pid_t node2 = 0;
  std::ifstream(directory_ / "node2" / "pid") >> node2;
  ASSERT_EQ(::kill(node2, SIGKILL), 0);
  ASSERT_TRUE(stops_answering(nodes_["node2"]));
  for (int i = 0; i < project_count; ++i) {
    const std::string name = project_name(i);
    SCOPED_TRACE(name);
    if (!projects_of["node2"].contains(name)) {
      EXPECT_EQ(materials_of(proxy(), name), expected_materials(i));
      continue;
    }
    try {
      materials_of(proxy(), name);
      ADD_FAILURE() << "answered while its node is down";
    } catch (const feactl::CallFailed& e) {
      EXPECT_EQ(e.status(), 503);
      EXPECT_EQ(e.type(), "unavailable");
      EXPECT_NE(std::string(e.what()).find("Node node2 is not available"), std::string::npos) << e.what();
    }
  }
  for (const auto& [node, projects] : projects_of)
    for (const std::string& name : projects) EXPECT_EQ(holders(name), std::vector<std::string>{node}) << name;

  // Back again: all of them answer, once the proxy has seen it healthy.
  const Finished restarted = fleet({"restart-node", "2", directory_.string()});
  ASSERT_EQ(restarted.exit_code, 0) << restarted.err;
  const std::string probe = *projects_of["node2"].begin();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (owner(probe) != "node2" && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
  for (int i = 0; i < project_count; ++i) {
    SCOPED_TRACE(project_name(i));
    EXPECT_EQ(materials_of(proxy(), project_name(i)), expected_materials(i));
  }

  // A fourth node takes over about a quarter of the projects, from every
  // other node, and no project moves between the three old ones. Adding it
  // moves them (feactl fleet-rebalance), each onto its owner with what was
  // written; a second run finds nothing to move.
  const Finished added = fleet({"add", directory_.string()});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  read_urls();
  ASSERT_EQ(nodes_.size(), 4u);
  int moved = 0;
  std::set<std::string> given_up_by;
  for (const auto& [node, projects] : projects_of) {
    for (const std::string& name : projects) {
      const std::string now = owner(name);
      if (now == node) continue;
      EXPECT_EQ(now, "node4") << name << " left " << node;
      given_up_by.insert(node);
      ++moved;
    }
  }
  EXPECT_GE(moved, 12);
  EXPECT_LE(moved, 40);
  EXPECT_EQ(given_up_by.size(), 3u);
  EXPECT_EQ(moved_lines(added.out), moved) << added.out;
  for (int i = 0; i < project_count; ++i) {
    const std::string name = project_name(i);
    SCOPED_TRACE(name);
    EXPECT_EQ(holders(name), std::vector<std::string>{owner(name)});
    EXPECT_EQ(materials_of(proxy(), name), expected_materials(i));
  }
  const Finished again = rebalance();
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(moved_lines(again.out), 0) << again.out;
  EXPECT_NE(again.out.find("0 moved, 100 in place, 0 not moved"), std::string::npos) << again.out;

  // A project that cannot be moved (a file on a node other than its owner
  // that is no project) is reported and stays where it is, while the others
  // move: here one put by hand onto a node that does not own it.
  const std::string stray = project_name(0);
  const std::string home = owner(stray);
  const std::string away = home == "node1" ? "node2" : "node1";
  move_by_hand(stray, home, away);
  std::vector<std::string> junk;  // on a node that does not own it
  for (const auto& [node, url] : nodes_) {
    const std::string name = "junk-" + node + ".db";
    std::ofstream(directory_ / node / "projects" / name) << "not a project";
    if (owner(name) != node) junk.push_back(name);
  }
  ASSERT_FALSE(junk.empty());
  const Finished partly = rebalance();
  EXPECT_EQ(partly.exit_code, 1) << partly.err;
  EXPECT_EQ(moved_lines(partly.out), 1) << partly.out;
  EXPECT_NE(partly.out.find("moved " + stray + " from " + away + " to " + home), std::string::npos) << partly.out;
  EXPECT_EQ(holders(stray), std::vector<std::string>{home});
  EXPECT_EQ(materials_of(proxy(), stray), expected_materials(0));
  for (const std::string& name : junk) {
    EXPECT_NE(partly.err.find(name + " not moved"), std::string::npos) << partly.err;
    EXPECT_EQ(holders(name).size(), 1u) << name;
    EXPECT_NE(holders(name).front(), owner(name)) << name;
  }
}

}  // namespace
}  // namespace e2e
