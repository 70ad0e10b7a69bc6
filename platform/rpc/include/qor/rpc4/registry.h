#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "qor/rpc4/peer_info.h"
#include "qor/rpc4/protocol.h"
#include "qor/rpc4/service_descriptor.h"

namespace qor::rpc4 {

// The services that can be called, by instance id.
//
// Invariants:
// - A service is callable only between activate(id) and remove(id). Service
//   base constructors add() their object before the derived part exists, so an
//   entry starts inactive and is invisible to call() and list(); whoever knows
//   the object is complete activates it (the library form of `open` for the
//   projects it returns, the server for the manager after starting the plug-in).
// - Calls on one entry run one at a time (a mutex per entry); calls on different
//   entries run in parallel. No registry-wide lock is held while a handler runs,
//   so a handler may add, activate or remove other entries.
// - remove(id) returns only after a call in flight on that entry has finished;
//   calls still waiting for the entry then fail with NotFound without touching
//   the object. It cannot protect a derived part that is already destroyed
//   when a base destructor removes the entry: stop the transports before
//   destroying services.
// - A handler must not remove its own entry (it would wait for itself).
class Registry {
public:
    struct Listing {
        std::string id;
        const ServiceDescriptor* descriptor;
    };

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The one registry that the module, the generated service bases and the
    // server share; it lives in this library so that there is only one.
    static Registry& global();

    // Throws std::logic_error when `id` is already registered: two objects
    // answering to one id would make calls ambiguous.
    void add(const std::string& id, void* service, const ServiceDescriptor& descriptor);
    // Throws NotFound for an id that is not registered. Activating twice is harmless.
    void activate(std::string_view id);
    // Unknown ids are ignored, so that destructors can call it unconditionally.
    void remove(std::string_view id);

    // Runs one operation and returns its encoded reply. Throws NotFound for an
    // unknown or inactive service or an unknown operation, passes an Error thrown
    // by the handler through unchanged (BadRequest for undecodable requests,
    // Forbidden from policies), and reports any other exception as
    // OperationFailed with the exception's message exactly.
    std::string call(std::string_view id, std::string_view operation, std::string_view payload,
                     Protocol protocol, const PeerInfo& peer);

    // Active services, ordered by id.
    std::vector<Listing> list() const;

private:
    struct Entry;

    mutable std::mutex mutex_;  // guards entries_ and Entry::active
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> entries_;
};

}  // namespace qor::rpc4
