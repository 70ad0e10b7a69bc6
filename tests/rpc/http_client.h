#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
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
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void write(const std::string& bytes);
    // Everything the server sends until it closes the connection or `limit` passes.
    std::string read_all(std::chrono::milliseconds limit);
    // Whether the last read_all ended because the server closed (or reset)
    // the connection rather than because its time was up.
    bool server_closed() const { return server_closed_; }

private:
    struct Impl;
    Impl* impl_;
    bool server_closed_ = false;
};

// A client that sends `text` on a connection of its own, one byte every
// `interval`, from a thread of its own, until the text is out, the server
// closes the connection, or the object is destroyed.
class Trickler {
public:
    Trickler(std::uint16_t port, std::string text, std::chrono::milliseconds interval);
    ~Trickler();
    Trickler(const Trickler&) = delete;
    Trickler& operator=(const Trickler&) = delete;

    // Whether the server has closed the connection on it so far.
    bool cut_off() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The parts of one raw HTTP reply.
struct RawReply {
    int status = 0;         // 0: no status line
    std::string head;       // status line and header fields
    std::string body;
};
RawReply parse_raw_reply(const std::string& text);

}  // namespace rpc_test
