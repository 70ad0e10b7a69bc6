#pragma once

#include <cstdint>
#include <string>

namespace qor::rpc4 {

// What the transport knows of the caller. In-process callers pass a
// default-constructed value; services are free to ignore it.
struct PeerInfo {
    std::string address;
    std::uint16_t port = 0;
};

}  // namespace qor::rpc4
