#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "qor/rpc4/peer_info.h"
#include "qor/rpc4/protocol.h"

namespace qor::rpc4 {

// Decodes `request` as `protocol`, calls the operation's library form on
// `service` and returns the reply encoded the same way.
//
// `service` is the object registered together with the descriptor that holds
// this handler, so the handler may cast it back to its own service type.
// Contract on failures: a request that cannot be decoded throws BadRequest with
// the decoder's message; anything the operation throws is left to propagate
// (the registry reports it as OperationFailed with the same message, and passes
// an rpc4::Error such as Forbidden through unchanged).
using Handler = std::function<std::string(void* service, std::string_view request, Protocol protocol,
                                          const PeerInfo& peer)>;

struct Operation {
    std::string name;
    std::string request_type;  // qualified schema names, e.g. "tessarin.GenericReply"
    std::string reply_type;
    Handler handler;
};

// The operation table of one service type. One static instance per type,
// shared by every registered object of that type; it must outlive them.
struct ServiceDescriptor {
    std::string name;                 // qualified service name
    std::vector<Operation> operations;  // in declaration order, which listings keep

    const Operation* find(std::string_view operation) const;
};

}  // namespace qor::rpc4
