#include "qor/rpc4/http_server.h"

#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/ThreadPool.h>

#include <mutex>
#include <stdexcept>

#include "http_request_handler.h"

namespace qor::rpc4 {
namespace {

class HandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    HandlerFactory(const ServerOptions& options, Registry& registry) : options_(options), registry_(registry) {}

    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new HttpRequestHandler(options_, registry_);
    }

private:
    const ServerOptions& options_;
    Registry& registry_;
};

Poco::Net::ServerSocket listen(const ServerOptions& options) {
    const Poco::Net::SocketAddress address(options.address, options.port);
    if (options.token.empty() && !address.host().isLoopback())
        throw std::invalid_argument("Refusing to listen on " + options.address +
                                    " without a bearer token: set a token or listen on 127.0.0.1");
    return Poco::Net::ServerSocket(address);
}

}  // namespace

struct HttpServer::State {
    State(ServerOptions opts, Registry& registry)
        : options(std::move(opts)), pool(1, std::max(options.threads, 1)) {
        auto params = Poco::AutoPtr<Poco::Net::HTTPServerParams>(new Poco::Net::HTTPServerParams);
        const Poco::Timespan timeout(std::chrono::duration_cast<std::chrono::microseconds>(options.io_timeout).count());
        params->setMaxThreads(std::max(options.threads, 1));
        params->setTimeout(timeout);
        params->setKeepAliveTimeout(timeout);
        server = std::make_unique<Poco::Net::HTTPServer>(new HandlerFactory(options, registry), pool,
                                                         listen(options), params);
        server->start();
    }

    ServerOptions options;  // handlers refer to it, so it outlives the server
    Poco::ThreadPool pool;
    std::unique_ptr<Poco::Net::HTTPServer> server;
    std::mutex stop_mutex;
    bool stopped = false;
};

HttpServer::HttpServer(ServerOptions options, Registry& registry)
    : state_(std::make_unique<State>(std::move(options), registry)) {}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::port() const { return state_->server->port(); }

void HttpServer::stop() {
    std::lock_guard lock(state_->stop_mutex);
    if (state_->stopped) return;
    state_->stopped = true;
    // Closes idle keep-alive connections at once and busy ones once their
    // current request is answered; joining the pool waits for those.
    state_->server->stopAll(false);
    state_->pool.joinAll();
}

}  // namespace qor::rpc4
