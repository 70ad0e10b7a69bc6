#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "qor/rpc4/registry.h"

namespace qor::rpc4 {

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0 picks a free port; HttpServer::port() tells which
    // Required of every /rpc request as "Authorization: Bearer <token>" when set.
    // Without one the server only agrees to listen on a loopback address.
    std::string token;
    // Bulk calls carry whole models, hence the generous default.
    std::size_t body_limit = std::size_t{256} << 20;
    // Longest a single read or write on a connection may block; bounds how long a
    // stalled client can keep a worker busy (it never holds a service's lock).
    std::chrono::milliseconds io_timeout{30000};
    int threads = 8;
    // The browser page: served at "/" and "/static/<name>" to anyone who can
    // connect, without a token, so it must hold only public files. Empty: no
    // page.
    std::filesystem::path static_folder;
};

// The HTTP transport of the registry.
//
//   POST /rpc/<instance-id>/<operation>  body and reply in the protocol that the
//                                        Content-Type names:
//                                          application/json                  -> simple_json
//                                          application/x-bond-compact-binary -> compact_binary
//   GET  /rpc                            the active services and their operations, as JSON
//   GET  /healthz                        200 while the server runs; needs no token
//   GET  / and /static/<name>            the page's files from static_folder; need no
//                                        token (the page sends it on its /rpc calls)
//
// Failures answer {"error": <message>, "type": <kind_name>} with the status of
// the error kind: 400 undecodable or incomplete request, 401 missing or wrong
// token, 403 refused path, 404 unknown URL, service or operation, 405 wrong
// method, 413 body over the limit, 415 unknown content type, 500 the operation
// threw.
//
// The whole body is read before a service's lock is taken, so a slow client
// delays only its own call.
class HttpServer {
public:
    // Starts listening at once. Throws std::invalid_argument when asked to listen
    // beyond loopback without a token, and Poco::Exception when it cannot bind.
    explicit HttpServer(ServerOptions options, Registry& registry = Registry::global());
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const;

    // Stops accepting connections, lets the requests being served finish, then
    // returns. A client stalled mid-request is waited for at most io_timeout;
    // connections still queued for a worker are dropped. Idempotent.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qor::rpc4
