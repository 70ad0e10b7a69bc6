#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace rpc_test {

struct HttpReply {
    int status = 0;
    std::string content_type;
    std::string body;
};

struct HttpRequestSpec {
    std::string method = "POST";
    std::string path;
    std::string content_type = "application/json";  // empty: no Content-Type header
    std::string body;
    std::string authorization;                      // empty: no Authorization header
    bool chunked = false;
};

// One request on a fresh connection to 127.0.0.1:port; throws on timeout.
HttpReply send_request(std::uint16_t port, const HttpRequestSpec& spec,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A client that writes raw bytes and can stop half-way through a request.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    void write(const std::string& bytes);
    // Everything the server sends until it closes the connection or `limit` passes.
    std::string read_all(std::chrono::milliseconds limit);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace rpc_test
