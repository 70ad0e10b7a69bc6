/*
 * Declares the Poco handler that serves one request. It keeps references to the server's options
 * and registry, not copies, so both must outlive every handler made from them.
 */
#pragma once

#include <Poco/Net/HTTPRequestHandler.h>

#include <string>

#include "qor/rpc4/errors.h"
#include "qor/rpc4/http_server.h"
#include "qor/rpc4/registry.h"

namespace qor::rpc4 {

// Serves one HTTP request; see HttpServer for the URLs and statuses.
class HttpRequestHandler : public Poco::Net::HTTPRequestHandler {
public:
    HttpRequestHandler(const ServerOptions& options, Registry& registry) : options_(options), registry_(registry) {}

    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

private:
    void serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
    void serve_call(const std::string& target, Poco::Net::HTTPServerRequest& request,
                    Poco::Net::HTTPServerResponse& response);
    void serve_static(const std::string& path, Poco::Net::HTTPServerRequest& request,
                      Poco::Net::HTTPServerResponse& response);
    void serve_listing(Poco::Net::HTTPServerResponse& response);
    void authorize(const Poco::Net::HTTPServerRequest& request) const;
    // Returns the whole body or throws TooLarge or BadRequest. serve_call calls it before the
    // registry, so no service lock is held while the client is still sending.
    std::string read_body(Poco::Net::HTTPServerRequest& request) const;

    const ServerOptions& options_;
    Registry& registry_;
};

}  // namespace qor::rpc4
