#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "qor/rpc4/service_descriptor.h"

namespace rpc_test {

// Lets a test hold a call inside its handler and release it when it chooses.
// Every wait is bounded so that a broken test fails instead of hanging.
class Gate {
public:
    void enter_and_wait();
    bool wait_until_entered(std::chrono::milliseconds limit);
    void open();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// A hand-written service. Operations:
//   echo    the request unchanged
//   peer    "<address>:<port>" of the caller
//   fail    throws std::runtime_error with the request as its message
//   reject  throws BadRequest, as a decoder would
//   forbid  throws Forbidden, as the path policy would
//   opaque  throws something that is not a std::exception
//   wait    blocks on `gate` until the test opens it, then answers "released"
//   big     answers 64 MiB, more than a client that does not read can buffer
//   count   tracks how many calls run inside the service at once
struct FakeService {
    Gate gate;
    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};
    std::atomic<int> calls{0};

    static const qor::rpc4::ServiceDescriptor& descriptor();
};

}  // namespace rpc_test
