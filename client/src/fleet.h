// The commands that look at a fleet of servers behind a proxy node by node.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "rpc_client.h"

namespace feactl {

// What one node of a fleet says of itself.
struct FleetNode {
  std::string name;  // as the node names itself (X-Fea-Node), else its URL
  std::vector<std::string> projects;  // its project files, as `open` takes them
};

// Asks the node at `url` directly. Throws CallFailed or CannotConnect.
FleetNode ask_node(const std::string& url, const std::string& token);

// One line per project file, "<node name> TAB <node URL> TAB <project>", asking
// each node at `node_urls` (with `token`) directly, not through the proxy. A
// node that cannot be reached, and a project that more than one node holds,
// are reported on `problems`. Returns false when a node could not be reached.
bool list_fleet(const std::vector<std::string>& node_urls, const std::string& token, std::ostream& out,
                std::ostream& problems);

}  // namespace feactl
