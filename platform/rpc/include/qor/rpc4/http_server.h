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
    // A project file put onto the server is streamed to disk, never held in
    // memory, so its bound is the disk's: 4 GiB holds a model of tens of
    // millions of elements with their results.
    std::uint64_t upload_limit = std::uint64_t{4} << 30;
    // Deadlines for what a client sends and receives, so that no client can
    // keep a connection open by being slow: the next request must begin within
    // idle_timeout, arrive whole (header and body) within request_timeout of
    // its first byte, and a reply be taken within reply_timeout.
    std::chrono::milliseconds idle_timeout{10000};
    std::chrono::milliseconds request_timeout{30000};
    std::chrono::milliseconds reply_timeout{30000};
    // Connections beyond this many are answered 503 and closed.
    std::size_t max_connections = 1024;
    // Calls that run at the same time. Connections do not hold these workers:
    // every connection is served by the server's threads, a call takes a
    // worker only once its request has arrived whole, and two threads beyond
    // the workers stay free for reading requests and writing replies.
    int threads = 8;
    // The browser page: served at "/" and "/static/<name>" to anyone who can
    // connect, without a token, so it must hold only public files. Empty: no
    // page.
    std::filesystem::path static_folder;
    // Sent as "X-Fea-Node" on every reply when set: behind a proxy that spreads
    // projects over several servers, the only way a client learns which server
    // answered. The server checks that it is a plain token.
    std::string node_name;
};

// The HTTP transport of the registry.
//
//   POST /rpc/<instance-id>/<operation>  body and reply in the protocol that the
//                                        Content-Type names:
//                                          application/json                  -> simple_json
//                                          application/x-bond-compact-binary -> compact_binary
//   GET  /rpc                            the active services and their operations, as JSON
//   GET  /projects                       {"projects": [<name>...]}: the project files in
//                                        the path policy's folder, named as `open` takes
//                                        them, open or not (project_files.h)
//   GET  /projects/<name>/snapshot       a consistent copy of the project file a client
//                                        names <name> (as `open` takes it), while its
//                                        service goes on serving: application/vnd.sqlite3,
//                                        from the registry's FileSnapshots
//   PUT  /projects/<name>/snapshot       the body, a project file, becomes the project file
//                                        <name> unless that name is taken (409): streamed
//                                        to a hidden file in the projects folder, checked
//                                        (SQLite's quick check and the tables of a project)
//                                        and renamed into place; 201. At most upload_limit
//                                        bytes; it must keep arriving at 1 MiB per
//                                        request_timeout at least
//   DELETE /projects/<name>              closes the project <name> where it is open (the
//                                        calls in flight finish first; later calls on its
//                                        service id are refused) and removes its file; 404
//                                        when there is no such file
//   GET  /healthz                        200 while the server runs; needs no token
//   GET  / and /static/<name>            the page's files from static_folder; need no
//                                        token (the page sends it on its /rpc calls)
//
// Every reply carries "X-Fea-Node: <node_name>" when the options name the node.
//
// Failures answer {"error": <message>, "type": <kind_name>} with the status of
// the error kind: 400 undecodable, malformed or incomplete request, 401 missing
// or wrong token, 403 refused path, 404 unknown URL, service, operation or
// project file, 405 wrong method, 409 a file put under a taken name, 411 a
// body without length or chunked encoding, 413 body over the limit, 415 unknown content type, 422 a name the
// operation cannot use (a folder, device or broken link opened as a project, a
// file that is not a project), 500 the operation threw, 503 too many
// connections. Every error closes the connection.
//
// The whole body is read before the call is queued for its service, so a slow
// client delays only its own call. Calls for a service that is busy wait in
// that service's queue without holding a worker; /healthz, the listing and the
// page never wait for a worker at all.
class HttpServer {
public:
    // Starts listening at once. Throws std::invalid_argument when asked to listen
    // beyond loopback without a token, and boost::system::system_error (a
    // std::runtime_error) when it cannot resolve the address or bind.
    explicit HttpServer(ServerOptions options, Registry& registry = Registry::global());
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const;

    // The first step of stopping: stops accepting connections, closes at once
    // every connection that is not inside a call (idle, reading a request,
    // trickling), and lets the calls in flight finish and their replies go out
    // under a short deadline. Returns true once no call runs, false when
    // `grace` passed first (the calls then still run). May be called again.
    bool shut_down(std::chrono::milliseconds grace);

    // shut_down if that has not happened, then waits for every call to finish
    // and their replies to go out, and releases the server's threads.
    // Idempotent; the destructor calls it.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qor::rpc4
