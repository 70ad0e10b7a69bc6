#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {

constexpr const char* json_type = "application/json";
constexpr const char* compact_binary_type = "application/x-bond-compact-binary";

// One HTTP reply before it is put on the wire.
struct Reply {
    unsigned status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beyond type, length and connection
    bool close = false;  // the connection can carry no further request after it
};

// {"error": <message>, "type": <kind>} with the kind's status. Every error
// closes the connection: the request's body may be partly unread.
Reply error_reply(const Error& error);

}  // namespace qor::rpc4
