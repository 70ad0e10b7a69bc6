#include "qor/rpc4/registry.h"

#include <atomic>
#include <stdexcept>

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {

struct Registry::Entry {
    void* service;
    const ServiceDescriptor* descriptor;
    bool active = false;  // guarded by Registry::mutex_

    // Set when the entry leaves the map. A call that was already waiting for
    // call_mutex checks it once it gets the lock, because it may get the lock
    // before remove() does.
    std::atomic<bool> removed = false;

    // Held for the whole of a call, and by remove() to wait out the call in flight.
    std::mutex call_mutex;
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

void Registry::activate(std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) throw NotFound("Unknown service: " + std::string(id));
    it->second->active = true;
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
    std::lock_guard wait_for_call_in_flight(entry->call_mutex);
}

std::string Registry::call(std::string_view id, std::string_view operation, std::string_view payload,
                           Protocol protocol, const PeerInfo& peer) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it != entries_.end() && it->second->active) entry = it->second;
    }
    if (!entry) throw NotFound("Unknown service: " + std::string(id));
    const Operation* op = entry->descriptor->find(operation);
    if (!op) throw NotFound("Unknown operation: " + std::string(operation));

    std::lock_guard one_call_at_a_time(entry->call_mutex);
    if (entry->removed) throw NotFound("Unknown service: " + std::string(id));
    try {
        return op->handler(entry->service, payload, protocol, peer);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw OperationFailed(e.what());
    } catch (...) {
        throw OperationFailed("Unknown exception");
    }
}

std::vector<Registry::Listing> Registry::list() const {
    std::vector<Listing> listings;
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : entries_)
        if (entry->active) listings.push_back({id, entry->descriptor});
    return listings;
}

}  // namespace qor::rpc4
