/*
 * Moves each project whose file sits on a node other than the one the proxy routes it to.
 * rebalance_fleet lists the nodes by the names they report, groups projects by holder, and asks
 * the proxy for each project's owner. move_project then downloads a checked snapshot from the
 * holder, counts its table rows, uploads it to the owner, opens it through the proxy and compares
 * counts, and only then deletes the holder's copy. If the check fails, it deletes the owner's new
 * copy instead. Projects are handled one after another in name order, and a failure of one does
 * not stop the others.
 */
#include "fleet_rebalance.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "call_errors.h"
#include "dump/sqlite_handles.h"
#include "file_in_progress.h"
#include "fleet.h"
#include "project_copies.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "rpc_client.h"
#include "typed_call.h"

namespace feactl {
namespace {

namespace fs = std::filesystem;
namespace fea = tessarin::model::fea;

using TableCounts = std::map<std::string, std::int64_t>;

struct Node {
  std::string name;
  std::string url;
};

// The node that the proxy sends the project's requests to, as it names itself.
std::string owner_of(const Endpoint& proxy, const std::string& project) {
  // The project header makes the proxy route this request like the project's own calls, so the
  // node that answers is the owner; its reported name is compared with the listed node names.
  RpcClient client(proxy);
  client.set_project(project);
  const HttpReply reply = client.get("/healthz");
  if (reply.status != 200) throw call_failure(reply);
  if (reply.node.empty()) throw std::runtime_error("the node that the proxy sends it to does not name itself");
  return reply.node;
}

TableCounts counts_in_file(const fs::path& file) {
  const dump::Database database = dump::open_database(file.string(), SQLITE_OPEN_READONLY);
  std::vector<std::string> tables;
  const dump::Statement listed = dump::prepare(
      database.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  while (dump::step(database.get(), listed.get()))
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(listed.get(), 0)));
  TableCounts counts;
  // The names are all collected first, then each table is counted with its own statement.
  for (const std::string& table : tables) {
    const dump::Statement count = dump::prepare(database.get(), "SELECT count(*) FROM " + dump::quoted_name(table));
    dump::step(database.get(), count.get());
    counts[table] = sqlite3_column_int64(count.get(), 0);
  }
  return counts;
}

// Opens the project through the proxy, which must send it to `owner`, and
// counts the rows of each table that `expected` names.
TableCounts counts_through_proxy(const Endpoint& proxy, const std::string& project, const std::string& owner,
                                 const TableCounts& expected) {
  RpcClient client(proxy);
  client.set_project(project);
  tessarin::model::OpenProjectRequest open;
  open.filename = project;
  const HttpReply opened = client.post(operation_path(fea::ProjectManager_Metadata::GlobalInstanceID, "open"),
                                       "application/json", encode(open, Encoding::json));
  if (opened.status != 200) throw call_failure(opened);
  // Checks that the proxy reaches the node that just got the copy; an answer from any other node
  // would count other rows.
  if (opened.node != owner) throw std::runtime_error("the proxy sent it to " + opened.node + ", not " + owner);
  const std::string id = decode<tessarin::model::OpenProjectResponse>(opened.body, Encoding::json).instance_id;
  TableCounts counts;
  // Only the snapshot's tables are counted, so every key of expected is present in the result,
  // which first_difference relies on.
  for (const auto& [table, rows] : expected) {
    fea::CountRequest request;
    request.table = table;
    const auto reply = call<fea::CountReply>(client, id, "count", request);
    if (!reply.error.empty()) throw std::runtime_error("counting " + table + " failed: " + reply.error);
    counts[table] = reply.count;
  }
  return counts;
}

// Returns an empty string when all counts match; expected {nodes: 5} with found {nodes: 4} gives
// "nodes has 4 rows instead of 5".
std::string first_difference(const TableCounts& expected, const TableCounts& found) {
  for (const auto& [table, rows] : expected)
    if (found.at(table) != rows)
      return table + " has " + std::to_string(found.at(table)) + " rows instead of " + std::to_string(rows);
  return {};
}

void put_copy(const Endpoint& owner, const std::string& project, const fs::path& copy) {
  std::ifstream in(copy, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + copy.string());
  RpcClient client(owner);
  const HttpReply reply = client.upload(snapshot_path(project), "application/vnd.sqlite3", in, fs::file_size(copy));
  // Only 201 means success; the owner refuses a name it already holds, so an existing copy there
  // is not overwritten.
  if (reply.status != 201) throw call_failure(reply);
}

void remove_copy(const Endpoint& node, const std::string& project) {
  RpcClient client(node);
  const HttpReply reply = client.remove(project_path(project));
  if (reply.status != 200) throw call_failure(reply);
}

// Each step either leaves the project as it was or is undone, except the
// last: once the new copy answers, a holder that cannot remove its copy
// leaves two, which the next run and fleet-list report.
void move_project(const std::string& project, const Node& holder, const Node& owner, const Endpoint& proxy,
                  const std::string& token) {
  // Used only for a unique name and for cleanup: the snapshot is never placed, so the destructor
  // deletes it however the move ends.
  FileInProgress copy(fs::temp_directory_path() / "feactl-move.db");  // never placed: removed at the end
  {
    RpcClient client(Endpoint{holder.url, token});
    // Downloaded straight from the holder, since the proxy routes this project to the owner.
    download_checked_snapshot(client, project, copy.path());
  }
  // Counted from the downloaded file, the same bytes that are uploaded next.
  const TableCounts expected = counts_in_file(copy.path());
  put_copy(Endpoint{owner.url, token}, project, copy.path());
  std::string fault;
  try {
    // Any exception during the check becomes the fault text, so a failed check always leads to
    // removing the owner's copy.
    fault = first_difference(expected, counts_through_proxy(proxy, project, owner.name, expected));
  } catch (const std::exception& e) {
    fault = e.what();
  }
  if (!fault.empty()) {
    try {
      // Removing the new copy leaves the project on the holder alone again; if that also fails,
      // both reasons are reported.
      remove_copy(Endpoint{owner.url, token}, project);
    } catch (const std::exception& e) {
      throw std::runtime_error("the copy on " + owner.name + " does not answer through the proxy (" + fault +
                               ") and could not be removed from it again: " + e.what());
    }
    throw std::runtime_error("the copy on " + owner.name + " did not answer through the proxy (" + fault +
                             "), so it was removed again");
  }
  try {
    // Reached only after the counts match through the proxy, so the holder's copy is deleted only
    // once the owner answers for the project.
    remove_copy(Endpoint{holder.url, token}, project);
  } catch (const std::exception& e) {
    throw std::runtime_error("the copy on " + owner.name + " answers, but the old one could not be removed: " +
                             e.what());
  }
}

}  // namespace

bool rebalance_fleet(const std::string& proxy_url, const std::vector<std::string>& node_urls,
                     const std::string& token, std::ostream& out, std::ostream& problems) {
  bool all_done = true;
  // Keyed by reported name, because owner_of identifies the owner by that name.
  std::map<std::string, Node> nodes;                         // by name
  std::map<std::string, std::vector<std::string>> holders;  // project -> node names
  for (const std::string& url : node_urls) {
    FleetNode listed;
    try {
      listed = ask_node(url, token);
    } catch (const std::exception& e) {
      problems << "feactl: node at " << url << " not listed, its projects stay where they are: " << e.what() << '\n';
      all_done = false;
      continue;
    }
    // A second node with the same name is skipped together with its projects, which then stay
    // where they are.
    if (!nodes.emplace(listed.name, Node{listed.name, url}).second) {
      problems << "feactl: two nodes name themselves " << listed.name << "; the one at " << url << " is left out\n";
      all_done = false;
      continue;
    }
    for (const std::string& project : listed.projects) holders[project].push_back(listed.name);
  }

  const Endpoint proxy{proxy_url, token};
  int moved = 0, in_place = 0, failed = 0;
  for (const auto& [project, held_by] : holders) {
    // from joins all holders, such as "a and b", for the messages; with a single holder it is that
    // node's name, which is what the owner is compared with.
    std::string from = held_by.front(), to;
    for (std::size_t k = 1; k < held_by.size(); ++k) from += " and " + held_by[k];
    try {
      // A project on several nodes is left on all of them and counted as not moved.
      if (held_by.size() > 1) throw std::runtime_error("more than one node holds it");
      to = owner_of(proxy, project);
      if (to == from) {
        ++in_place;
        continue;
      }
      const auto owner = nodes.find(to);
      if (owner == nodes.end()) throw std::runtime_error("its owner " + to + " is none of the nodes given");
      // at() finds the holder, as every name in holders was also added to nodes.
      move_project(project, nodes.at(held_by.front()), owner->second, proxy, token);
      out << "moved " << project << " from " << from << " to " << to << '\n';
      ++moved;
    } catch (const std::exception& e) {
      problems << "feactl: " << project << " not moved from " << from << (to.empty() ? "" : " to " + to) << ": "
               << e.what() << '\n';
      ++failed;
    }
  }
  out << moved << " moved, " << in_place << " in place, " << failed << " not moved\n";
  // True only if every node was listed and no project failed; a project already on its owner
  // counts as success.
  return all_done && failed == 0;
}

}  // namespace feactl
