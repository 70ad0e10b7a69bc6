// The bound on open project connections: each holds a file descriptor and
// SQLite's page cache, and a server that kept every project it ever opened
// would run out of descriptors.
//
// Whenever a connection has opened, the least recently used of the others are
// closed until no more than `max_open` are open. A connection that a call holds
// is passed over and never waited for, so the bound may be exceeded while more
// calls run at once than it allows; it holds again after a later opening.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace tessarin::model::fea {

class ProjectConnection;

class OpenConnectionLimit {
public:
    explicit OpenConnectionLimit(std::size_t max_open);

    OpenConnectionLimit(const OpenConnectionLimit&) = delete;
    OpenConnectionLimit& operator=(const OpenConnectionLimit&) = delete;

    void add(ProjectConnection& connection);
    // Returns once no closing of `connection` is under way.
    void remove(ProjectConnection& connection);

    // `connection` has just opened: closes others beyond the bound.
    void opened(const ProjectConnection& connection);

private:
    const std::size_t max_open_;
    // Guards connections_, and is held while closing: a connection that holds
    // its own lock only ever try-locks others, so there is no order to keep.
    std::mutex mutex_;
    std::vector<ProjectConnection*> connections_;
};

}  // namespace tessarin::model::fea
