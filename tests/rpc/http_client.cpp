#include "http_client.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>

#include <sstream>

namespace rpc_test {

HttpReply send_request(std::uint16_t port, const HttpRequestSpec& spec, std::chrono::milliseconds timeout) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port);
    session.setTimeout(Poco::Timespan(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()));
    Poco::Net::HTTPRequest request(spec.method, spec.path, Poco::Net::HTTPMessage::HTTP_1_1);
    if (!spec.content_type.empty()) request.setContentType(spec.content_type);
    if (!spec.authorization.empty()) request.set("Authorization", spec.authorization);
    if (spec.chunked)
        request.setChunkedTransferEncoding(true);
    else if (spec.method == "POST" || !spec.body.empty())
        request.setContentLength64(static_cast<Poco::Int64>(spec.body.size()));
    session.sendRequest(request).write(spec.body.data(), static_cast<std::streamsize>(spec.body.size()));

    Poco::Net::HTTPResponse response;
    std::istream& in = session.receiveResponse(response);
    HttpReply reply;
    reply.status = response.getStatus();
    reply.content_type = response.getContentType();
    std::ostringstream body;
    Poco::StreamCopier::copyStream(in, body);
    reply.body = body.str();
    return reply;
}

struct RawConnection::Impl {
    Poco::Net::StreamSocket socket;
};

RawConnection::RawConnection(std::uint16_t port) : impl_(new Impl) {
    impl_->socket.connect(Poco::Net::SocketAddress("127.0.0.1", port), Poco::Timespan(5, 0));
}

RawConnection::~RawConnection() { delete impl_; }

void RawConnection::write(const std::string& bytes) {
    impl_->socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
}

std::string RawConnection::read_all(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    char buffer[4096];
    try {
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
            impl_->socket.setReceiveTimeout(Poco::Timespan(left.count()));
            const int n = impl_->socket.receiveBytes(buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const Poco::TimeoutException&) {
    } catch (const Poco::Net::NetException&) {
    }
    return received;
}

}  // namespace rpc_test
