// Moving the projects that a fleet's proxy now sends to another node than the
// one holding their file, as after a node was added.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace feactl {

// Lists the projects of each node at `node_urls` and asks the proxy at
// `proxy_url` which node owns each (the node that a request with the
// project's X-Fea-Project header reaches names itself in X-Fea-Node; the
// proxy's hash is never computed here). A project held by another node than
// its owner is moved: a snapshot from the holder, checked with SQLite's quick
// check, is put onto the owner (which refuses a name it holds already), then
// opened through the proxy, where every table must count the rows that the
// snapshot holds; only then is the holder's copy removed. A copy that does
// not answer so is removed from the owner again.
//
// Writes "moved <project> from <node> to <node>" per project moved and a
// summary to `out`, and every project that could not be moved, with the
// reason, to `problems`: its old copy stays where it was, and the others are
// moved all the same. Returns false when any project was not moved or a node
// could not be listed. A second run finds nothing to move.
bool rebalance_fleet(const std::string& proxy_url, const std::vector<std::string>& node_urls,
                     const std::string& token, std::ostream& out, std::ostream& problems);

}  // namespace feactl
