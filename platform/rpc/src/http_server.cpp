#include "qor/rpc4/http_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "call_slots.h"
#include "connection.h"
#include "connection_context.h"
#include "qor/log/global_log.h"

namespace qor::rpc4 {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Threads beyond the workers, which no call can take: reading requests and
// writing replies is cheap next to the calls, and two keep one slow handler
// from stalling the rest.
constexpr int io_thread_count = 2;
// After a failed accept (out of file descriptors, mostly), the pause before
// the next try: trying again at once would spin on the same failure.
constexpr auto accept_retry_pause = 100ms;
// Once no call runs, how long stop() waits for the last replies to go out
// (each is bounded by its own deadline) before it abandons them.
constexpr auto last_replies_limit = 10s;

tcp::endpoint resolve(asio::io_context& io, const ServerOptions& options) {
    tcp::resolver resolver(io);
    const auto results = resolver.resolve(options.address, std::to_string(options.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
    return results.begin()->endpoint();
}

// The name goes into a header field as it stands and, in the fleet's proxy
// configuration, names a server: letters, digits, '.', '_' and '-' are safe in
// both.
bool is_plain_token(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

}  // namespace

struct HttpServer::State {
    State(ServerOptions opts, Registry& registry)
        : options(std::move(opts)),
          context(options, registry, [this](std::function<void()> call) { calls.schedule(std::move(call)); }),
          calls(io, static_cast<std::size_t>(worker_count())),
          acceptor(asio::make_strand(io)),
          accept_retry(acceptor.get_executor()) {
        if (!is_plain_token(options.node_name))
            throw std::invalid_argument("Node name \"" + options.node_name +
                                        "\" may hold only letters, digits, '.', '_' and '-'");
        const tcp::endpoint endpoint = resolve(io, options);
        if (options.token.empty() && !endpoint.address().is_loopback())
            throw std::invalid_argument("Refusing to listen on " + options.address +
                                        " without a bearer token: set a token or listen on 127.0.0.1");
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
        port = acceptor.local_endpoint().port();
        accept_next();
        for (int i = 0; i < io_thread_count + worker_count(); ++i) threads.emplace_back([this] { io.run(); });
    }

    int worker_count() const { return std::max(options.threads, 1); }

    void accept_next() {
        acceptor.async_accept(asio::make_strand(io), [this](boost::system::error_code error, tcp::socket socket) {
            on_accept(error, std::move(socket));
        });
    }

    void on_accept(boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (error) {
            if (!accept_failing)
                QOR_LOG(qor::log::warning) << "HTTP server: cannot accept connections: " << error.message();
            accept_failing = true;
            accept_retry.expires_after(accept_retry_pause);
            accept_retry.async_wait([this](boost::system::error_code e) {
                if (!e) accept_next();
            });
            return;
        }
        accept_failing = false;
        auto connection = std::make_shared<Connection>(std::move(socket), context);
        switch (context.table.admit(connection)) {
            case ConnectionTable::Admission::admitted:
                at_capacity = false;
                connection->start();
                break;
            case ConnectionTable::Admission::full:
                if (!at_capacity)
                    QOR_LOG(qor::log::warning) << "HTTP server: " << options.max_connections
                                               << " connections open, refusing more until some close";
                at_capacity = true;
                connection->refuse(Error(ErrorKind::unavailable, "Too many connections (limit " +
                                                                     std::to_string(options.max_connections) +
                                                                     "); try again later"));
                break;
            case ConnectionTable::Admission::closed:
                break;  // shutting down: dropping the connection closes it
        }
        accept_next();
    }

    void close_admission() {
        if (admission_closed) return;
        admission_closed = true;
        asio::post(acceptor.get_executor(), [this] {
            boost::system::error_code ignored;
            acceptor.close(ignored);
            accept_retry.cancel();
        });
        for (const auto& connection : context.table.close_admission()) connection->shut_down();
    }

    // Declared in the order they may be destroyed in reverse: connections
    // refer to the context, and handlers in `io` to the connections.
    ServerOptions options;  // the context and connections refer to it
    ConnectionContext context;
    asio::io_context io;
    // A connection waiting for its call has no operation pending on `io`;
    // without this, the threads would return once the acceptor closed.
    asio::executor_work_guard<asio::io_context::executor_type> io_stays_up = asio::make_work_guard(io);
    CallSlots calls;
    tcp::acceptor acceptor;
    asio::steady_timer accept_retry;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    bool accept_failing = false;  // on the acceptor's strand
    bool at_capacity = false;     // on the acceptor's strand

    std::mutex stop_mutex;  // guards the two flags below
    bool admission_closed = false;
    bool stopped = false;
};

HttpServer::HttpServer(ServerOptions options, Registry& registry)
    : state_(std::make_unique<State>(std::move(options), registry)) {}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::port() const { return state_->port; }

bool HttpServer::shut_down(std::chrono::milliseconds grace) {
    {
        std::lock_guard lock(state_->stop_mutex);
        state_->close_admission();
    }
    return state_->context.table.wait_for_calls(grace);
}

void HttpServer::stop() {
    std::lock_guard lock(state_->stop_mutex);
    if (state_->stopped) return;
    state_->stopped = true;
    state_->close_admission();
    state_->context.table.wait_for_calls();
    state_->context.table.wait_until_empty(last_replies_limit);
    state_->io.stop();
    for (auto& thread : state_->threads) thread.join();
}

}  // namespace qor::rpc4
