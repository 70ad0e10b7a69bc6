#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "qor/rpc4/file_snapshots.h"
#include "qor/rpc4/peer_info.h"
#include "qor/rpc4/protocol.h"
#include "qor/rpc4/service_descriptor.h"

namespace qor::rpc4 {

// How calls reach an active service.
enum class Calls {
    one_at_a_time,  // one call at a time, in the order they arrive
    concurrent,     // called from several threads at once; the service does its own locking
};

// What a call made with Registry::submit ends in: the encoded reply, or the
// error it failed with (always an rpc4::Error).
struct CallOutcome {
    std::string reply;
    std::exception_ptr error;
};

// The services that can be called, by instance id.
//
// Invariants:
// - A service is callable only between activate(id) and remove(id). Service
//   base constructors add() their object before the derived part exists, so an
//   entry starts inactive and is invisible to call() and list(); whoever knows
//   the object is complete activates it (the library form of `open` for the
//   projects it returns, the plug-in for the manager its start() has built).
// - Calls on a one_at_a_time entry run one at a time; calls on different
//   entries run in parallel. No registry-wide lock is held while a handler runs,
//   so a handler may add, activate or remove other entries.
// - remove(id) returns only after the calls in flight on that entry have
//   finished; calls still waiting for the entry then fail with NotFound without
//   touching the object. It cannot protect a derived part that is already
//   destroyed when a base destructor removes the entry: stop the transports
//   before destroying services.
// - A handler must not remove its own entry (it would wait for itself).
class Registry {
public:
    struct Listing {
        std::string id;
        const ServiceDescriptor* descriptor;
    };
    // Runs a task on some thread, later; the transport's workers.
    using Scheduler = std::function<void(std::function<void()>)>;
    using Completion = std::function<void(CallOutcome)>;

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The one registry that the module, the generated service bases and the
    // server share; it lives in this library so that there is only one.
    static Registry& global();

    // Throws std::logic_error when `id` is already registered: two objects
    // answering to one id would make calls ambiguous.
    void add(const std::string& id, void* service, const ServiceDescriptor& descriptor);
    // Throws NotFound for an id that is not registered. Activating twice is
    // harmless; the second activation's `calls` holds for calls that start after it.
    void activate(std::string_view id, Calls calls = Calls::one_at_a_time);
    // Unknown ids are ignored, so that destructors can call it unconditionally.
    void remove(std::string_view id);

    // Runs one operation on the calling thread and returns its encoded reply,
    // waiting for the entry when a call on it is running. Throws NotFound for an
    // unknown or inactive service or an unknown operation, passes an Error thrown
    // by the handler through unchanged (BadRequest for undecodable requests,
    // Forbidden from policies), and reports any other exception as
    // OperationFailed with the exception's message exactly.
    std::string call(std::string_view id, std::string_view operation, std::string_view payload,
                     Protocol protocol, const PeerInfo& peer);

    // The same call for a transport whose threads must never wait for a busy
    // service: the call is queued on its entry and run by a task given to
    // `schedule` once the entry is free, so a busy service holds one thread at
    // most. `done` receives the outcome on that thread, exactly once. Throws
    // NotFound at once, without calling `done`, for an unknown or inactive
    // service or an unknown operation.
    void submit(std::string_view id, std::string_view operation, std::string payload, Protocol protocol,
                PeerInfo peer, Scheduler schedule, Completion done);

    // Work for a service that is none of its operations (a step of a
    // snapshot of its file): queued and run exactly as a submitted call, so
    // between the service's calls, with the registered object as `service`.
    // Exceptions reach `done` as a call's do; the reply is empty. Throws
    // NotFound at once for an unknown or inactive service.
    void submit_task(std::string_view id, std::function<void(void* service)> task, Scheduler schedule,
                     Completion done);

    // Work for a service that is none of its operations, run on the calling
    // thread exactly as call() runs an operation: after the call in flight on
    // a one_at_a_time service, beside the others on a concurrent one, with the
    // registered object as `service` and the same errors. For work that must
    // know that no call is under way (closing a service's file for good).
    void run(std::string_view id, const std::function<void(void* service)>& work);

    // Who takes snapshots of the files that services keep, for the
    // transport's snapshot route; null (the default) when nobody does.
    void set_file_snapshots(std::shared_ptr<FileSnapshots> snapshots);
    std::shared_ptr<FileSnapshots> file_snapshots() const;

    // Active services, ordered by id.
    std::vector<Listing> list() const;

    // What callers read of an exception that is no rpc4::Error: by default its
    // what(). A module whose libraries throw exceptions that keep their message
    // elsewhere installs its own reading while its services are callable, and
    // removes it (nullptr) before its code goes. Either way, the projects
    // folder of the path policy is taken out of the text, so that files are
    // named relative to it and the server's own paths stay unseen.
    using ErrorText = std::string (*)(const std::exception&);
    void set_error_text(ErrorText error_text);

private:
    struct Entry;
    struct Job;
    struct Target;

    Target find_active(std::string_view id) const;
    Target find_callable(std::string_view id, std::string_view operation) const;
    static void enqueue(const Target& target, Job job, Scheduler schedule);
    static std::string invoke(Entry& entry, Calls calls, std::string_view id,
                              const std::function<std::string(void* service)>& work, ErrorText error_text);
    static CallOutcome run_job(Entry& entry, Calls calls, Job& job);
    static void run_waiting(const std::shared_ptr<Entry>& entry, const Scheduler& schedule);

    mutable std::mutex mutex_;  // guards entries_, Entry::active, Entry::calls and snapshots_
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> entries_;
    std::shared_ptr<FileSnapshots> snapshots_;
    std::atomic<ErrorText> error_text_{nullptr};
};

}  // namespace qor::rpc4
