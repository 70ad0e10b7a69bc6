/*
 * Tests Registry, which maps ids to registered service objects with their descriptors and
 * dispatches named operations to them. An entry must be added and then activated before it is
 * callable or listed, and remove takes it away again. Work reaches an entry three ways:
 * synchronously through call, through submit with a pluggable Scheduler and a done callback, or as
 * arbitrary work through run. A default entry runs its calls one at a time, a concurrent one does
 * not, and remove waits for calls in flight. FakeService's gate holds a call inside its handler so
 * these orderings can be observed.
 */
#include "qor/rpc4/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "fake_service.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"

namespace {

using namespace std::chrono_literals;
using qor::rpc4::ErrorKind;
using qor::rpc4::PeerInfo;
using qor::rpc4::Protocol;
using qor::rpc4::Registry;
using rpc_test::FakeService;

std::string call(Registry& registry, const std::string& id, const std::string& operation,
                 const std::string& payload = {}) {
    return registry.call(id, operation, payload, Protocol::simple_json, PeerInfo{"127.0.0.1", 4242});
}

// The kind and message a call fails with, or nothing when it succeeds.
std::optional<std::pair<ErrorKind, std::string>> failure_of(const std::function<void()>& action) {
    // Only qor::rpc4::Error becomes a result; any other exception escapes and fails the test. So a
    // passing opaque case shows the registry itself turned the handler's throw into an Error.
    try {
        action();
    } catch (const qor::rpc4::Error& e) {
        return std::pair{e.kind(), std::string(e.what())};
    }
    return std::nullopt;
}

class RegistryTest : public ::testing::Test {
protected:
    // Uses activate's default calling mode, which the one-call-at-a-time tests below rely on.
    void add_active(const std::string& id, FakeService& service) {
        registry.add(id, &service, FakeService::descriptor());
        registry.activate(id);
    }

    Registry registry;
    // Two separate FakeService objects, so tests can tell which registered object a handler
    // actually ran on.
    FakeService first;
    FakeService second;
};

// Before activation and after removal, the id fails with not_found just as an unknown id would.
// Activating twice is accepted, and the entry is still listed only once.
TEST_F(RegistryTest, EntryIsCallableAndListedOnlyBetweenActivateAndRemove) {
    registry.add("svc:0", &first, FakeService::descriptor());
    EXPECT_EQ(failure_of([&] { call(registry, "svc:0", "echo"); })->first, ErrorKind::not_found);
    EXPECT_TRUE(registry.list().empty());

    registry.activate("svc:0");
    registry.activate("svc:0");
    EXPECT_EQ(call(registry, "svc:0", "echo", "hello"), "hello");
    ASSERT_EQ(registry.list().size(), 1u);
    EXPECT_EQ(registry.list()[0].id, "svc:0");
    EXPECT_EQ(registry.list()[0].descriptor, &FakeService::descriptor());

    registry.remove("svc:0");
    EXPECT_EQ(failure_of([&] { call(registry, "svc:0", "echo"); })->first, ErrorKind::not_found);
    EXPECT_TRUE(registry.list().empty());
}

TEST_F(RegistryTest, RegistrationMistakes) {
    registry.add("svc:0", &first, FakeService::descriptor());
    // A second add under a live id throws std::logic_error rather than an rpc Error. Activating an
    // unknown id throws NotFound, while removing one does nothing.
    EXPECT_THROW(registry.add("svc:0", &second, FakeService::descriptor()), std::logic_error);
    EXPECT_THROW(registry.activate("svc:1"), qor::rpc4::NotFound);
    EXPECT_NO_THROW(registry.remove("svc:1"));

    // The id is free again once its object is gone.
    registry.remove("svc:0");
    EXPECT_NO_THROW(registry.add("svc:0", &second, FakeService::descriptor()));
}

// svc:1 was added first, so the order of the listing comes from the ids. The descriptor is the
// pointer given to add, with echo as its first operation.
TEST_F(RegistryTest, ListingIsOrderedByIdAndKeepsOperationOrder) {
    add_active("svc:1", second);
    add_active("svc:0", first);
    const auto listing = registry.list();
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[0].id, "svc:0");
    EXPECT_EQ(listing[1].id, "svc:1");
    EXPECT_EQ(listing[0].descriptor->operations.front().name, "echo");
}

// Each message is compared exactly. Unknown ids and operations get fixed texts. A handler's
// failures keep their own text and map to the kinds listed, and an exception of no known type
// becomes operation_failed with a fixed text.
TEST_F(RegistryTest, CallReportsEachFailureWithItsKindAndExactMessage) {
    add_active("svc:0", first);
    struct Case {
        std::string id, operation, payload;
        ErrorKind kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"svc:9", "echo", "", ErrorKind::not_found, "Unknown service: svc:9"},
        {"svc:0", "nope", "", ErrorKind::not_found, "Unknown operation: nope"},
        {"svc:0", "fail", "Could not open database: /x.db", ErrorKind::operation_failed,
         "Could not open database: /x.db"},
        {"svc:0", "reject", "", ErrorKind::bad_request, "Read out of bounds"},
        {"svc:0", "forbid", "", ErrorKind::forbidden, "Path outside the projects folder: ../x"},
        {"svc:0", "opaque", "", ErrorKind::operation_failed, "Unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + "/" + c.operation);
        const auto failure = failure_of([&] { call(registry, c.id, c.operation, c.payload); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->first, c.kind);
        EXPECT_EQ(failure->second, c.message);
    }
}

// A module's own reading of its exceptions, and the server's projects folder
// taken out of whatever the caller reads.
TEST_F(RegistryTest, FailureTextsAreReadAsTheModuleSaysAndNameFilesInsideTheProjectsFolder) {
    add_active("svc:0", first);
    const qor::rpc4::PathPolicy before = qor::rpc4::path_policy();
    // This changes the process-wide policy, which the test restores at the end.
    qor::rpc4::set_path_policy({"/srv/fea/projects", false});
    const auto failure = [&](const std::string& message) {
        return failure_of([&] { call(registry, "svc:0", "fail", message); })->second;
    };
    // A path under the folder loses the folder and its slash, so /srv/fea/projects/sub/x.db reads
    // sub/x.db. /srv/fea/projectsx/y.db only shares the prefix and is left whole.
    EXPECT_EQ(failure("Could not open database: /srv/fea/projects/sub/x.db"), "Could not open database: sub/x.db");
    EXPECT_EQ(failure("Could not open database: /srv/fea/projectsx/y.db"),
              "Could not open database: /srv/fea/projectsx/y.db");

    // A custom reader turns the exception into text first, and the folder is then stripped from
    // its result: "/srv/fea/projects/a.db: no" becomes "read: a.db: no". Passing nullptr goes back
    // to the exception's own text.
    registry.set_error_text([](const std::exception& e) { return std::string("read: ") + e.what(); });
    EXPECT_EQ(failure("/srv/fea/projects/a.db: no"), "read: a.db: no");
    registry.set_error_text(nullptr);
    EXPECT_EQ(failure("boom"), "boom");
    qor::rpc4::set_path_policy(before);
}

// count bumps the counter of whichever object served the call. svc:1 is backed by second, so first
// stays at 0.
TEST_F(RegistryTest, HandlerReceivesPeerAndItsOwnObject) {
    add_active("svc:0", first);
    add_active("svc:1", second);
    EXPECT_EQ(call(registry, "svc:0", "peer"), "127.0.0.1:4242");
    call(registry, "svc:1", "count");
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
}

// Four threads make 50 calls each, 200 in all, on one service. most_inside holds the largest
// number of handlers seen running at once, so 1 shows that no two calls overlapped.
TEST_F(RegistryTest, CallsOnOneServiceRunOneAtATime) {
    add_active("svc:0", first);
    constexpr int threads = 4;
    constexpr int calls_per_thread = 50;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < calls_per_thread; ++i) call(registry, "svc:0", "count");
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(first.calls, threads * calls_per_thread);
    EXPECT_EQ(first.most_inside, 1);
}

// While svc:0 is held inside wait, a call on svc:1 must finish within five seconds, which shows
// the serialisation is per entry. Opening the gate then lets the held call return "released".
TEST_F(RegistryTest, CallOnAnotherServiceIsNotBlockedByABusyOne) {
    add_active("svc:0", first);
    add_active("svc:1", second);
    auto held = std::async(std::launch::async, [&] { return call(registry, "svc:0", "wait"); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    auto other = std::async(std::launch::async, [&] { return call(registry, "svc:1", "echo", "free"); });
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready);
    first.gate.open();
    EXPECT_EQ(other.get(), "free");
    EXPECT_EQ(held.get(), "released");
}

// The wait call holds the entry, so remove must still be blocked after 100 ms. Once the gate
// opens, removal finishes. The count call started meanwhile must fail with not_found, and calls
// stays 0 because count never ran on first.
TEST_F(RegistryTest, RemoveWaitsForTheCallInFlightAndTurnsAwayWaitingCalls) {
    add_active("svc:0", first);
    auto in_flight = std::async(std::launch::async, [&] { return call(registry, "svc:0", "wait"); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    auto queued = std::async(std::launch::async, [&] {
        return failure_of([&] { call(registry, "svc:0", "count"); });
    });
    auto removal = std::async(std::launch::async, [&] { registry.remove("svc:0"); });
    EXPECT_EQ(removal.wait_for(100ms), std::future_status::timeout);

    first.gate.open();
    ASSERT_EQ(removal.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(in_flight.get(), "released");
    // Whether it was still looking the id up or already waiting for the lock,
    // the queued call must not reach the removed object.
    const auto queued_failure = queued.get();
    ASSERT_TRUE(queued_failure);
    EXPECT_EQ(queued_failure->first, ErrorKind::not_found);
    EXPECT_EQ(first.calls, 0);
}

// A scheduler that only collects tasks, so that a test decides when each runs.
struct ManualScheduler {
    std::vector<std::function<void()>> tasks;

    // The returned function captures this, so the ManualScheduler has to outlive every submit that
    // was given it.
    Registry::Scheduler scheduler() {
        return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    }
    // The oldest task runs first, and callers check that tasks is not empty. The task is moved out
    // and erased before it runs, so if it schedules a follow-up, the push does not disturb the
    // task being executed.
    void run_next() {
        auto task = std::move(tasks.front());
        tasks.erase(tasks.begin());
        task();
    }
};

// Flattens a CallOutcome into one comparable string: the reply when error is empty, otherwise
// "error: " followed by the message. Any rethrown exception other than qor::rpc4::Error fails the
// test.
std::string reply_or_error(const qor::rpc4::CallOutcome& outcome) {
    if (!outcome.error) return outcome.reply;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const qor::rpc4::Error& e) {
        return std::string("error: ") + e.what();
    }
}

TEST_F(RegistryTest, SubmittedCallsOnOneServiceTakeOneTaskAtATimeInOrder) {
    add_active("svc:0", first);
    add_active("svc:1", second);
    ManualScheduler scheduler;
    std::vector<std::string> outcomes;
    for (const std::string payload : {"a", "b", "c"})
        registry.submit("svc:0", "echo", payload, Protocol::simple_json, {}, scheduler.scheduler(),
                        [&](qor::rpc4::CallOutcome outcome) { outcomes.push_back(reply_or_error(outcome)); });
    registry.submit("svc:1", "echo", "other", Protocol::simple_json, {}, scheduler.scheduler(),
                    [&](qor::rpc4::CallOutcome outcome) { outcomes.push_back(reply_or_error(outcome)); });
    // One task for the busy service however many calls wait for it.
    EXPECT_EQ(scheduler.tasks.size(), 2u);

    while (!scheduler.tasks.empty()) scheduler.run_next();
    // b and c come after "other", so each finished svc:0 call queues its service's next call
    // behind tasks already waiting.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"a", "other", "b", "c"}));
}

// Unknown ids and operations are checked inside submit itself. They throw NotFound without
// scheduling a task or calling done. A handler failure instead reaches done as an error outcome
// once its task runs.
TEST_F(RegistryTest, SubmitRefusesUnknownTargetsAtOnceAndReportsFailuresToDone) {
    add_active("svc:0", first);
    ManualScheduler scheduler;
    int done_calls = 0;
    const auto count_done = [&](qor::rpc4::CallOutcome) { ++done_calls; };
    EXPECT_THROW(registry.submit("svc:9", "echo", "", Protocol::simple_json, {}, scheduler.scheduler(), count_done),
                 qor::rpc4::NotFound);
    EXPECT_THROW(registry.submit("svc:0", "nope", "", Protocol::simple_json, {}, scheduler.scheduler(), count_done),
                 qor::rpc4::NotFound);
    EXPECT_TRUE(scheduler.tasks.empty());
    EXPECT_EQ(done_calls, 0);

    std::string failure;
    registry.submit("svc:0", "fail", "Could not open database: /x.db", Protocol::simple_json, {},
                    scheduler.scheduler(), [&](qor::rpc4::CallOutcome outcome) { failure = reply_or_error(outcome); });
    scheduler.run_next();
    EXPECT_EQ(failure, "error: Could not open database: /x.db");
}

TEST_F(RegistryTest, RemoveTurnsAwaySubmittedCallsStillWaiting) {
    add_active("svc:0", first);
    ManualScheduler scheduler;
    std::string held, waiting;
    registry.submit("svc:0", "wait", "", Protocol::simple_json, {}, scheduler.scheduler(),
                    [&](qor::rpc4::CallOutcome outcome) { held = reply_or_error(outcome); });
    registry.submit("svc:0", "count", "", Protocol::simple_json, {}, scheduler.scheduler(),
                    [&](qor::rpc4::CallOutcome outcome) { waiting = reply_or_error(outcome); });

    // The task runs on another thread so that remove can start while wait is inside the handler;
    // remove must then block until wait returns.
    auto running = std::async(std::launch::async, [&] { scheduler.run_next(); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));
    auto removal = std::async(std::launch::async, [&] { registry.remove("svc:0"); });
    EXPECT_EQ(removal.wait_for(100ms), std::future_status::timeout);
    first.gate.open();
    running.get();
    removal.get();

    // Exactly one task is left: the count call that was waiting behind wait. It runs after removal
    // and reports the unknown-service error through done without touching first.
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    scheduler.run_next();
    EXPECT_EQ(held, "released");
    EXPECT_EQ(waiting, "error: Unknown service: svc:0");
    EXPECT_EQ(first.calls, 0);
}

TEST_F(RegistryTest, ConcurrentServiceIsCalledWhileItsOtherCallRuns) {
    registry.add("svc:0", &first, FakeService::descriptor());
    // With Calls::concurrent, a second call on the same id gets through while the first is held,
    // unlike the entries activated with the default mode.
    registry.activate("svc:0", qor::rpc4::Calls::concurrent);
    auto held = std::async(std::launch::async, [&] { return call(registry, "svc:0", "wait"); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    auto alongside = std::async(std::launch::async, [&] { return call(registry, "svc:0", "echo", "alongside"); });
    EXPECT_EQ(alongside.wait_for(5s), std::future_status::ready);
    first.gate.open();
    EXPECT_EQ(alongside.get(), "alongside");
    EXPECT_EQ(held.get(), "released");

}

TEST_F(RegistryTest, RemovalOfAConcurrentServiceWaitsForItsCallsInFlight) {
    registry.add("svc:0", &first, FakeService::descriptor());
    registry.activate("svc:0", qor::rpc4::Calls::concurrent);
    auto in_flight = std::async(std::launch::async, [&] { return call(registry, "svc:0", "wait"); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    // Even without serialisation, remove keeps track of calls in flight and blocks until the held
    // one returns.
    auto removal = std::async(std::launch::async, [&] { registry.remove("svc:0"); });
    EXPECT_EQ(removal.wait_for(100ms), std::future_status::timeout);
    first.gate.open();
    EXPECT_EQ(removal.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(in_flight.get(), "released");
}

// Work run beside the calls waits for a one_at_a_time service's call in
// flight, runs with the registered object, and fails like a call.
TEST_F(RegistryTest, RunWaitsForTheCallInFlightLikeACall) {
    add_active("svc:0", first);
    auto in_flight = std::async(std::launch::async, [&] { return call(registry, "svc:0", "wait"); });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    // Atomic because the work writes it on another thread while the test reads it.
    std::atomic<void*> reached = nullptr;
    auto work = std::async(std::launch::async, [&] { registry.run("svc:0", [&](void* service) { reached = service; }); });
    // wait holds the entry, so after 100 ms the work must still be waiting and must not have run.
    EXPECT_EQ(work.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(reached, nullptr);
    first.gate.open();
    ASSERT_EQ(work.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reached, &first);
    EXPECT_EQ(in_flight.get(), "released");

    // An exception from the work comes back as operation_failed with its own text. An unknown id
    // gives the same not_found message as call.
    const auto thrown = failure_of([&] { registry.run("svc:0", [](void*) { throw std::runtime_error("broke"); }); });
    EXPECT_EQ(thrown, std::pair(ErrorKind::operation_failed, std::string("broke")));
    const auto unknown = failure_of([&] { registry.run("svc:9", [](void*) {}); });
    EXPECT_EQ(unknown, std::pair(ErrorKind::not_found, std::string("Unknown service: svc:9")));
}

}  // namespace
