#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::rpc4 {

class Connection;

// The server's open connections and the calls they have in flight: the
// connection cap, and what a shutdown waits for.
//
// Invariant: once close_admission() has run, no connection is admitted and no
// call begins, so the calls counted then are the last ones.
class ConnectionTable {
public:
    enum class Admission { admitted, full, closed };

    explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

    Admission admit(const std::shared_ptr<Connection>& connection);
    // From the connection's destructor; unknown connections are ignored.
    void forget(const Connection* connection);

    // False once admission is closed: the connection must not start the call.
    bool begin_call();
    void end_call();

    // Stops admitting connections and starting calls; returns the connections
    // open at that moment, for the caller to close.
    std::vector<std::shared_ptr<Connection>> close_admission();

    // Whether no call runs any more; waits at most `limit`.
    bool wait_for_calls(std::chrono::milliseconds limit);
    void wait_for_calls();
    // Whether every connection has closed; waits at most `limit`.
    bool wait_until_empty(std::chrono::milliseconds limit);

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const Connection*, std::weak_ptr<Connection>> open_;
    std::size_t calls_ = 0;
    bool closed_ = false;
};

}  // namespace qor::rpc4
