/*
 * Keeps the number of open project connections at or under a bound. Each time one opens, the least
 * recently used idle others are closed. Connections register when made and leave when destroyed,
 * and one mutex guards the list and every closing done from it.
 */
#include "tessarin/model/fea/storage/open_connection_limit.h"

#include <algorithm>

#include "qor/log/escaped.h"
#include "qor/log/global_log.h"
#include "tessarin/model/fea/storage/project_connection.h"

namespace tessarin::model::fea {

OpenConnectionLimit::OpenConnectionLimit(std::size_t max_open) : max_open_(max_open) {}

void OpenConnectionLimit::add(ProjectConnection& connection) {
    std::lock_guard lock(mutex_);
    connections_.push_back(&connection);
}

void OpenConnectionLimit::remove(ProjectConnection& connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), &connection), connections_.end());
}

void OpenConnectionLimit::opened(const ProjectConnection& connection) {
    std::lock_guard lock(mutex_);
    std::vector<ProjectConnection*> others;
    std::size_t open = 0;
    for (ProjectConnection* candidate : connections_) {
        // The new connection counts towards the total but is never a candidate for closing.
        if (!candidate->is_open()) continue;
        ++open;
        if (candidate != &connection) others.push_back(candidate);
    }
    if (open <= max_open_) return;

    std::sort(others.begin(), others.end(),
              [](const ProjectConnection* a, const ProjectConnection* b) { return a->last_use() < b->last_use(); });
    for (ProjectConnection* other : others) {
        if (open <= max_open_) break;
        // A connection busy with a call holds its own lock and is skipped. The total may then stay
        // above the bound until a later opening.
        if (!other->close_if_idle()) continue;
        --open;
        QOR_LOG(qor::log::info) << other->name() << ": closed " << qor::log::escape_control_characters(other->filename())
                                << ", the least recently used of more than " << max_open_ << " open projects";
    }
}

}  // namespace tessarin::model::fea
