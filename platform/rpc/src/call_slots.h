#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include <boost/asio/io_context.hpp>

namespace qor::rpc4 {

// Runs calls on the server's own threads, at most `limit` at a time, so that
// the threads beyond the limit always stay free to read requests and write
// replies, /healthz among them, however long the calls take.
//
// Calls run on the threads that serve connections rather than on a pool of
// their own: a request read, called and answered on one thread crosses no
// thread on its way, which saves two wake-ups per call.
class CallSlots {
public:
    CallSlots(boost::asio::io_context& io, std::size_t limit) : io_(io), limit_(limit) {}

    void schedule(std::function<void()> call);

private:
    void run(std::function<void()> call);

    boost::asio::io_context& io_;
    const std::size_t limit_;
    std::mutex mutex_;
    std::size_t running_ = 0;                    // guarded by mutex_
    std::deque<std::function<void()>> waiting_;  // guarded by mutex_
};

}  // namespace qor::rpc4
