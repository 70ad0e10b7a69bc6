#pragma once

#include "connection_table.h"
#include "qor/rpc4/http_server.h"
#include "qor/rpc4/registry.h"
#include "router.h"

namespace qor::rpc4 {

// What every connection of one server shares. Outlives the connections.
struct ConnectionContext {
    ConnectionContext(const ServerOptions& server_options, Registry& service_registry,
                      Registry::Scheduler call_slots)
        : options(server_options),
          registry(service_registry),
          router(server_options, service_registry),
          schedule(std::move(call_slots)),
          table(server_options.max_connections) {}

    const ServerOptions& options;
    Registry& registry;
    const Router router;
    const Registry::Scheduler schedule;  // runs calls in the server's call slots
    ConnectionTable table;
};

}  // namespace qor::rpc4
