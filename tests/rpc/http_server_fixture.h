// A server over fake services, for the tests of the HTTP transport.
#pragma once

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "fake_service.h"
#include "http_client.h"
#include "qor/rpc4/http_server.h"

namespace rpc_test {

inline constexpr const char* token = "s3cret-token";
inline constexpr const char* json = "application/json";
inline constexpr const char* compact = "application/x-bond-compact-binary";
inline const std::string good_auth = std::string("Bearer ") + token;

inline Poco::JSON::Object::Ptr parse_object(const std::string& text) {
    return Poco::JSON::Parser().parse(text).extract<Poco::JSON::Object::Ptr>();
}

// Two active fake services "svc:0" and "svc:1" and one still inactive,
// served with a token and a small body limit.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [id, service] : {std::pair{"svc:0", &first}, std::pair{"svc:1", &second}}) {
            registry.add(id, service, FakeService::descriptor());
            registry.activate(id);
        }
        registry.add("svc:2", &unfinished, FakeService::descriptor());
    }

    static qor::rpc4::ServerOptions small_server() {
        qor::rpc4::ServerOptions options;
        options.token = token;
        options.body_limit = 1024;
        options.request_timeout = std::chrono::seconds(5);
        options.threads = 4;
        return options;
    }

    void start(const qor::rpc4::ServerOptions& options = small_server()) {
        server = std::make_unique<qor::rpc4::HttpServer>(options, registry);
    }

    HttpReply post(const std::string& path, const std::string& body, const std::string& content_type = json,
                   const std::string& authorization = good_auth) {
        return send_request(server->port(), {"POST", path, content_type, body, authorization});
    }

    // The head of an authorised JSON POST; `fields` are added as they stand.
    static std::string head_of_post(const std::string& path, std::size_t content_length,
                                    const std::string& fields = "Connection: close\r\n") {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + good_auth +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(content_length) + "\r\n" +
               fields + "\r\n";
    }

    qor::rpc4::Registry registry;
    FakeService first, second, unfinished;
    std::unique_ptr<qor::rpc4::HttpServer> server;
};

}  // namespace rpc_test
