/*
 * Test-side HTTP helpers for a server on the loopback interface. send_request makes one
 * well-formed request through a Poco session and reads the whole reply. RawConnection writes and
 * reads bare socket bytes for malformed traffic. Trickler feeds text through its own RawConnection
 * one byte per interval on a background thread until it is destroyed or the write fails.
 * parse_raw_reply splits the raw bytes into head, body and status.
 */
#include "http_client.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace rpc_test {

// The body framing is chosen in order: chunked if asked; otherwise a Content-Length for any POST
// or any non-empty body; otherwise no length header, as for a bare GET.
HttpReply send_request(std::uint16_t port, const HttpRequestSpec& spec, std::chrono::milliseconds timeout) {
    Poco::Net::HTTPClientSession session("127.0.0.1", port);
    // A Timespan built from one integer counts microseconds, so 1500 ms becomes 1,500,000.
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
    // The stream yields the body after the status and headers are parsed, and it is copied until
    // it ends.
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

// impl_ is owned and deleted by the destructor.
RawConnection::RawConnection(std::uint16_t port) : impl_(new Impl) {
    // Writing to a connection the server has closed is what several tests do
    // on purpose; it must fail the write, not end the test program.
    static const bool pipe_signal_ignored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)pipe_signal_ignored;
    // Timespan(5, 0) is 5 seconds and 0 microseconds.
    impl_->socket.connect(Poco::Net::SocketAddress("127.0.0.1", port), Poco::Timespan(5, 0));
}

RawConnection::~RawConnection() { delete impl_; }

void RawConnection::write(const std::string& bytes) {
    impl_->socket.sendBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Reads until the server closes, a network error occurs or the limit passes. A timeout leaves
// server_closed_ false, while a zero-length read or a NetException sets it. Whatever arrived is
// returned either way.
std::string RawConnection::read_all(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    server_closed_ = false;
    std::string received;
    char buffer[4096];
    try {
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
            // Each receive gets only the time left, so the total wait stays within the limit.
            impl_->socket.setReceiveTimeout(Poco::Timespan(left.count()));
            const int n = impl_->socket.receiveBytes(buffer, sizeof buffer);
            if (n <= 0) {
                server_closed_ = true;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const Poco::TimeoutException&) {
    } catch (const Poco::Net::NetException&) {
        server_closed_ = true;
    }
    return received;
}

// stopping is guarded by mutex; cut_off is atomic because the test thread reads it without the
// lock.
struct Trickler::Impl {
    RawConnection connection;
    std::mutex mutex;
    std::condition_variable stop_requested;
    bool stopping = false;
    std::atomic<bool> cut_off{false};
    std::thread thread;

    explicit Impl(std::uint16_t port) : connection(port) {}
};

Trickler::Trickler(std::uint16_t port, std::string text, std::chrono::milliseconds interval)
    : impl_(std::make_unique<Impl>(port)) {
    // The raw Impl pointer stays valid because the destructor joins the thread before impl_ is
    // freed.
    impl_->thread = std::thread([impl = impl_.get(), text = std::move(text), interval] {
        // The lock is held between writes but released inside wait_for, which lets the destructor
        // set stopping.
        std::unique_lock lock(impl->mutex);
        for (const char byte : text) {
            try {
                impl->connection.write(std::string(1, byte));
            } catch (const Poco::Exception&) {
                impl->cut_off = true;
                return;
            }
            // wait_for returns true as soon as stopping is set, ending the thread early; after a
            // plain timeout it returns false and the next byte is sent.
            if (impl->stop_requested.wait_for(lock, interval, [&] { return impl->stopping; })) return;
        }
    });
}

// stopping is set under the lock before the notify, so the thread cannot miss it between its check
// and its wait.
Trickler::~Trickler() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stop_requested.notify_all();
    impl_->thread.join();
}

bool Trickler::cut_off() const { return impl_->cut_off; }

// With no blank line, the head is the whole text and the body stays empty. The status is read from
// characters 9 to 11 when the text starts with "HTTP/1.1 ", so "HTTP/1.1 413 ..." gives 413.
RawReply parse_raw_reply(const std::string& text) {
    RawReply reply;
    const auto end_of_head = text.find("\r\n\r\n");
    reply.head = text.substr(0, end_of_head);
    if (end_of_head != std::string::npos) reply.body = text.substr(end_of_head + 4);
    if (text.rfind("HTTP/1.1 ", 0) == 0 && text.size() >= 12) reply.status = std::stoi(text.substr(9, 3));
    return reply;
}

}  // namespace rpc_test
