#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/beast/http/message.hpp>

#include "qor/rpc4/http_server.h"
#include "qor/rpc4/protocol.h"
#include "qor/rpc4/registry.h"
#include "reply.h"

namespace qor::rpc4 {

using RequestHeader = boost::beast::http::request_header<>;

// A call whose body is to be read next and then handed to the registry.
struct CallRoute {
    std::string id;
    std::string operation;
    Protocol protocol;
};

// A snapshot of the project file that a client names `name`, found to exist
// inside the projects folder.
struct SnapshotRoute {
    std::string name;
};

// A project file to arrive as the body and become the file a client names
// `name`, which was free when the header came.
struct ArrivalRoute {
    std::string name;
};

// The project file that a client names `name`, found to exist, to be removed.
struct RemovalRoute {
    std::string name;
};

// What a request's header alone decides: the reply (health, the page, the
// listing, and every error that needs no body), a call, or work on a whole
// project file.
using Route = std::variant<Reply, CallRoute, SnapshotRoute, ArrivalRoute, RemovalRoute>;

// Maps requests to the routes that HttpServer documents. Nothing here waits
// for a service: the transport's I/O threads run it.
class Router {
public:
    Router(const ServerOptions& options, Registry& registry) : options_(options), registry_(registry) {}

    // `content_length` and `chunked` are the framing the parser found.
    Route route(const RequestHeader& header, std::optional<std::uint64_t> content_length, bool chunked) const;

private:
    Route route_or_throw(const RequestHeader& header, std::optional<std::uint64_t> content_length,
                         bool chunked) const;
    CallRoute route_call(const std::string& target, const RequestHeader& header,
                         std::optional<std::uint64_t> content_length, bool chunked) const;
    Route route_project_file(const std::string& target, const RequestHeader& header,
                             std::optional<std::uint64_t> content_length, bool chunked) const;
    ArrivalRoute route_arrival(std::string name, std::optional<std::uint64_t> content_length, bool chunked) const;
    Reply static_file(const std::string& path) const;
    Reply listing() const;
    Reply project_listing() const;
    void authorize(const RequestHeader& header) const;

    const ServerOptions& options_;
    Registry& registry_;
};

}  // namespace qor::rpc4
