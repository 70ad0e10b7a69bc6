#include "qor/rpc4/registry.h"

#include <atomic>
#include <deque>
#include <shared_mutex>
#include <stdexcept>

#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"

namespace qor::rpc4 {

// What a submitted call or task does with its service, and whom it tells.
struct Registry::Job {
    std::string id;
    std::function<std::string(void* service)> work;
    ErrorText error_text = nullptr;
    Completion done;
};

struct Registry::Entry {
    void* service;
    const ServiceDescriptor* descriptor;
    bool active = false;                // guarded by Registry::mutex_
    Calls calls = Calls::one_at_a_time;  // guarded by Registry::mutex_

    // Set when the entry leaves the map. A call that was already waiting for
    // call_mutex checks it once it gets the lock, because it may get the lock
    // before remove() does.
    std::atomic<bool> removed = false;

    // Held for the whole of a call: exclusively by a one_at_a_time call, shared
    // by a concurrent one, and exclusively by remove() to wait out the calls in
    // flight.
    std::shared_mutex call_mutex;

    // Submitted one_at_a_time calls wait here rather than on call_mutex, so
    // that they hold no thread. `running` is true while a task that runs them
    // is scheduled or running; that task is the only submitted caller that
    // takes call_mutex, so it only ever waits for call() or remove().
    std::mutex queue_mutex;
    std::deque<Job> waiting;
    bool running = false;
};

struct Registry::Target {
    std::shared_ptr<Entry> entry;
    const Operation* operation = nullptr;
    Calls calls = Calls::one_at_a_time;
};

Registry& Registry::global() {
    static Registry registry;
    return registry;
}

void Registry::add(const std::string& id, void* service, const ServiceDescriptor& descriptor) {
    auto entry = std::make_shared<Entry>();
    entry->service = service;
    entry->descriptor = &descriptor;
    std::lock_guard lock(mutex_);
    if (!entries_.emplace(id, std::move(entry)).second)
        throw std::logic_error("RPC service already registered: " + id);
}

void Registry::activate(std::string_view id, Calls calls) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) throw NotFound("Unknown service: " + std::string(id));
    it->second->active = true;
    it->second->calls = calls;
}

void Registry::remove(std::string_view id) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it == entries_.end()) return;
        entry = std::move(it->second);
        entries_.erase(it);
        entry->removed = true;
    }
    std::unique_lock wait_for_calls_in_flight(entry->call_mutex);
}

Registry::Target Registry::find_active(std::string_view id) const {
    Target target;
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it != entries_.end() && it->second->active) {
            target.entry = it->second;
            target.calls = it->second->calls;
        }
    }
    if (!target.entry) throw NotFound("Unknown service: " + std::string(id));
    return target;
}

Registry::Target Registry::find_callable(std::string_view id, std::string_view operation) const {
    Target target = find_active(id);
    target.operation = target.entry->descriptor->find(operation);
    if (!target.operation) throw NotFound("Unknown operation: " + std::string(operation));
    return target;
}

namespace {

template <typename Work>
std::string run_reporting_errors(Work&& work, Registry::ErrorText error_text) {
    try {
        return work();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw OperationFailed(without_projects_folder(error_text ? error_text(e) : e.what()));
    } catch (...) {
        throw OperationFailed("Unknown exception");
    }
}

}  // namespace

std::string Registry::invoke(Entry& entry, Calls calls, std::string_view id,
                             const std::function<std::string(void* service)>& work, ErrorText error_text) {
    const auto run = [&] {
        if (entry.removed) throw NotFound("Unknown service: " + std::string(id));
        return run_reporting_errors([&] { return work(entry.service); }, error_text);
    };
    if (calls == Calls::concurrent) {
        std::shared_lock alongside_others(entry.call_mutex);
        return run();
    }
    std::unique_lock one_call_at_a_time(entry.call_mutex);
    return run();
}

std::string Registry::call(std::string_view id, std::string_view operation, std::string_view payload,
                           Protocol protocol, const PeerInfo& peer) {
    const Target target = find_callable(id, operation);
    const Handler& handler = target.operation->handler;
    return invoke(*target.entry, target.calls, id,
                  [&](void* service) { return handler(service, payload, protocol, peer); }, error_text_);
}

void Registry::run(std::string_view id, const std::function<void(void* service)>& work) {
    const Target target = find_active(id);
    invoke(*target.entry, target.calls, id,
           [&](void* service) {
               work(service);
               return std::string();
           },
           error_text_);
}

CallOutcome Registry::run_job(Entry& entry, Calls calls, Job& job) {
    CallOutcome outcome;
    try {
        outcome.reply = invoke(entry, calls, job.id, job.work, job.error_text);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    // The request, which the work holds, is no longer needed; a large one
    // should not stay alive while the reply is sent.
    job.work = nullptr;
    return outcome;
}

void Registry::submit(std::string_view id, std::string_view operation, std::string payload, Protocol protocol,
                      PeerInfo peer, Scheduler schedule, Completion done) {
    const Target target = find_callable(id, operation);
    Job job{std::string(id),
            [handler = &target.operation->handler, payload = std::move(payload), protocol,
             peer = std::move(peer)](void* service) { return (*handler)(service, payload, protocol, peer); },
            error_text_, std::move(done)};
    enqueue(target, std::move(job), std::move(schedule));
}

void Registry::submit_task(std::string_view id, std::function<void(void* service)> task, Scheduler schedule,
                           Completion done) {
    const Target target = find_active(id);
    Job job{std::string(id),
            [task = std::move(task)](void* service) {
                task(service);
                return std::string();
            },
            error_text_, std::move(done)};
    enqueue(target, std::move(job), std::move(schedule));
}

void Registry::enqueue(const Target& target, Job job, Scheduler schedule) {
    if (target.calls == Calls::concurrent) {
        schedule([entry = target.entry, job = std::move(job)]() mutable {
            job.done(run_job(*entry, Calls::concurrent, job));
        });
        return;
    }
    {
        std::lock_guard lock(target.entry->queue_mutex);
        target.entry->waiting.push_back(std::move(job));
        if (target.entry->running) return;
        target.entry->running = true;
    }
    schedule([entry = target.entry, schedule] { run_waiting(entry, schedule); });
}

// Runs the oldest waiting call, then schedules itself again for the next one
// instead of looping, so that a long queue on one service takes its turns on
// the pool with every other service's calls. The next call is on its way
// before this one's outcome is delivered: sending a reply is no part of the
// time a service is busy.
void Registry::run_waiting(const std::shared_ptr<Entry>& entry, const Scheduler& schedule) {
    Job job;
    {
        std::lock_guard lock(entry->queue_mutex);
        job = std::move(entry->waiting.front());
        entry->waiting.pop_front();
    }
    CallOutcome outcome = run_job(*entry, Calls::one_at_a_time, job);
    bool more;
    {
        std::lock_guard lock(entry->queue_mutex);
        more = !entry->waiting.empty();
        entry->running = more;
    }
    if (more) schedule([entry, schedule] { run_waiting(entry, schedule); });
    job.done(std::move(outcome));
}

void Registry::set_file_snapshots(std::shared_ptr<FileSnapshots> snapshots) {
    std::lock_guard lock(mutex_);
    snapshots_ = std::move(snapshots);
}

std::shared_ptr<FileSnapshots> Registry::file_snapshots() const {
    std::lock_guard lock(mutex_);
    return snapshots_;
}
void Registry::set_error_text(ErrorText error_text) { error_text_ = error_text; }

std::vector<Registry::Listing> Registry::list() const {
    std::vector<Listing> listings;
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_)
        if (entry->active) listings.push_back({id, entry->descriptor});
    return listings;
}

}  // namespace qor::rpc4
