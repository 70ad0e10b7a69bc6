/*
 * Keeps the server's admitted connections and its count of running calls under one mutex, and
 * wakes every waiter on one condition variable when a connection leaves or the count drops to
 * zero. The closed flag is set once and never cleared, and admit and begin_call both check it
 * first, so the waits that follow close_admission only ever see counts that can fall.
 */
#include "connection_table.h"

namespace qor::rpc4 {

ConnectionTable::Admission ConnectionTable::admit(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    if (closed_) return Admission::closed;
    if (open_.size() >= capacity_) return Admission::full;
    // The entry holds a weak pointer, so the table never keeps a connection alive; it is keyed by
    // address because forget runs from the destructor, when no shared pointer to the connection
    // can be made any more.
    open_.emplace(connection.get(), connection);
    return Admission::admitted;
}

void ConnectionTable::forget(const Connection* connection) {
    std::lock_guard lock(mutex_);
    if (open_.erase(connection) > 0) changed_.notify_all();
}

bool ConnectionTable::begin_call() {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++calls_;
    return true;
}

void ConnectionTable::end_call() {
    std::lock_guard lock(mutex_);
    if (--calls_ == 0) changed_.notify_all();
}

std::vector<std::shared_ptr<Connection>> ConnectionTable::close_admission() {
    std::vector<std::shared_ptr<Connection>> connections;
    std::lock_guard lock(mutex_);
    closed_ = true;
    // A connection already being destroyed fails to lock and is skipped; its destructor's forget
    // still removes the entry.
    for (const auto& [key, weak] : open_)
        if (auto connection = weak.lock()) connections.push_back(std::move(connection));
    return connections;
}

bool ConnectionTable::wait_for_calls(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return calls_ == 0; });
}

void ConnectionTable::wait_for_calls() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return calls_ == 0; });
}

bool ConnectionTable::wait_until_empty(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return open_.empty(); });
}

}  // namespace qor::rpc4
