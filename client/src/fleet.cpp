/*
 * Queries fleet nodes directly, each for the name it reports on /healthz and for its project list
 * from /projects, and prints one tab-separated line per project. list_fleet goes through the URLs
 * in order, reports and skips any node whose calls or parsing throw, and records which node names
 * hold each project so that shared projects are reported at the end.
 */
#include "fleet.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <map>

#include "call_errors.h"

namespace feactl {
namespace {

// Any status but 200 becomes CallFailed carrying that status, which list_fleet catches like any
// other failure.
HttpReply expect_ok(HttpReply reply, const std::string& what) {
  if (reply.status != 200)
    throw CallFailed(reply.status, "", what + " answered HTTP status " + std::to_string(reply.status));
  return reply;
}

}  // namespace

FleetNode ask_node(const std::string& url, const std::string& token) {
  RpcClient client(Endpoint{url, token});
  FleetNode node;
  node.name = expect_ok(client.get("/healthz"), url).node;
  if (node.name.empty()) node.name = url;
  const HttpReply listed = expect_ok(client.get("/projects"), url);
  const auto object = Poco::JSON::Parser().parse(listed.body).extract<Poco::JSON::Object::Ptr>();
  const auto projects = object->getArray("projects");
  // A reply without a "projects" array gives a null pointer, which the loop condition treats as no
  // projects.
  for (std::size_t i = 0; projects && i < projects->size(); ++i)
    node.projects.push_back(projects->getElement<std::string>(static_cast<unsigned>(i)));
  return node;
}

bool list_fleet(const std::vector<std::string>& node_urls, const std::string& token, std::ostream& out,
                std::ostream& problems) {
  bool all_reached = true;
  std::map<std::string, std::vector<std::string>> holders;  // project -> node names
  for (const std::string& url : node_urls) {
    FleetNode node;
    try {
      node = ask_node(url, token);
    } catch (const std::exception& e) {
      problems << "feactl: node at " << url << " not listed: " << e.what() << '\n';
      all_reached = false;
      continue;
    }
    for (const std::string& project : node.projects) {
      out << node.name << '\t' << url << '\t' << project << '\n';
      holders[project].push_back(node.name);
    }
  }
  for (const auto& [project, nodes] : holders) {
    // holders is ordered by project name, so shared projects are reported alphabetically; two URLs
    // that reach the same node list it twice under one name and so flag all of its projects.
    if (nodes.size() < 2) continue;
    problems << "feactl: " << project << " is held by more than one node:";
    for (const std::string& name : nodes) problems << ' ' << name;
    problems << '\n';
  }
  return all_reached;
}

}  // namespace feactl
