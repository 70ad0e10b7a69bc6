/*
 * Implements Gate and FakeService's descriptor. Gate pairs a test thread with a handler thread
 * through one mutex and condition variable: the handler marks itself entered and blocks, the test
 * waits for that mark, then opens the gate. The descriptor is a single static table of handlers.
 * Each handler gets the service as void*, and self casts it back so handlers can reach the gate
 * and the counters.
 */
#include "fake_service.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "qor/rpc4/errors.h"

namespace rpc_test {

using qor::rpc4::PeerInfo;
using qor::rpc4::Protocol;

// The notify comes before the wait so a test blocked in wait_until_entered wakes; the wait ends
// after 10 s even if the gate never opens, and the handler answers either way.
void Gate::enter_and_wait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
}

// Returns true if a handler entered before the limit, or at once if one already has, since the
// predicate is checked before waiting; false on timeout.
bool Gate::wait_until_entered(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return entered_; });
}

// open_ is never reset, so any later enter_and_wait returns at once.
void Gate::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

namespace {

// Only valid when the void* was registered as a FakeService.
FakeService& self(void* service) { return *static_cast<FakeService*>(service); }

// Message type names follow the operation: "echo" gives "test.echoRequest" and "test.echoReply".
qor::rpc4::Operation operation(std::string name, qor::rpc4::Handler handler) {
    return {name, "test." + name + "Request", "test." + name + "Reply", std::move(handler)};
}

}  // namespace

// A function-local static, built once on first call and shared by every FakeService instance.
const qor::rpc4::ServiceDescriptor& FakeService::descriptor() {
    static const qor::rpc4::ServiceDescriptor fake{
        "test.FakeService",
        {
            operation("echo", [](void*, std::string_view request, Protocol, const PeerInfo&) {
                return std::string(request);
            }),
            operation("peer", [](void*, std::string_view, Protocol, const PeerInfo& peer) {
                return peer.address + ":" + std::to_string(peer.port);
            }),
            operation("fail", [](void*, std::string_view request, Protocol, const PeerInfo&) -> std::string {
                throw std::runtime_error(std::string(request));
            }),
            operation("reject", [](void*, std::string_view, Protocol, const PeerInfo&) -> std::string {
                throw qor::rpc4::BadRequest("Read out of bounds");
            }),
            operation("forbid", [](void*, std::string_view, Protocol, const PeerInfo&) -> std::string {
                throw qor::rpc4::Forbidden("Path outside the projects folder: ../x");
            }),
            operation("opaque", [](void*, std::string_view, Protocol, const PeerInfo&) -> std::string {
                throw 42;
            }),
            operation("wait", [](void* service, std::string_view, Protocol, const PeerInfo&) {
                self(service).gate.enter_and_wait();
                return std::string("released");
            }),
            operation("big", [](void*, std::string_view, Protocol, const PeerInfo&) {
                // 64 << 20 is 67,108,864 bytes.
                return std::string(std::size_t{64} << 20, 'b');
            }),
            operation("count", [](void* service, std::string_view, Protocol, const PeerInfo&) {
                FakeService& s = self(service);
                // The pre-increment yields the count including this call.
                const int now = ++s.inside;
                int most = s.most_inside.load();
                // Raises most_inside to now unless a higher value is stored; a failed exchange
                // reloads most, and the loop stops once most is at least now.
                while (now > most && !s.most_inside.compare_exchange_weak(most, now)) {}
                // Keeps the call inside long enough for concurrent calls to overlap and be
                // counted.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --s.inside;
                // Counted after leaving, so calls reports finished calls only.
                ++s.calls;
                return std::string();
            }),
        }};
    return fake;
}

}  // namespace rpc_test
