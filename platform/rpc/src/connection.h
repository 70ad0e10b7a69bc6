#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "connection_context.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/peer_info.h"
#include "project_file_jobs.h"
#include "reply_compression.h"
#include "request_body.h"
#include "snapshot_job.h"

namespace qor::rpc4 {

// One client connection, from accept to close, driven by completion handlers
// on the connection's own strand. It holds a thread only while a handler
// runs, never while it waits for the client: an idle, slow or stalled client
// costs a socket and this object.
//
// Every wait for the client has a deadline: idle_timeout for the next
// request, request_timeout for a whole request (header and body) once its
// first byte is there, reply_timeout for writing a reply. The call itself has
// none; it runs in one of the server's call slots while the connection waits
// for its outcome.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    using Socket = boost::asio::ip::tcp::socket;

    // `socket` must be bound to a strand of its own.
    Connection(Socket socket, ConnectionContext& context);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Serves requests until the client leaves or a deadline passes.
    void start();
    // Answers `error` to a connection the server does not serve, then closes.
    void refuse(const Error& error);
    // Closes at once unless a call is in flight; then its reply goes out
    // under a short deadline and the connection closes after it.
    void shut_down();

private:
    enum class Phase { idle, reading, calling, replying, lingering, closed };
    void await_request();
    void begin_request();
    void read_more();
    void on_read_failed(boost::beast::error_code error);
    boost::beast::http::basic_parser<true>& reading_parser();
    bool feed();
    void parse();
    void on_header();
    void parse_body();
    void start_call();
    void on_call_done(CallOutcome outcome, Protocol protocol, std::optional<CompressedReply> compressed);
    void start_arrival(std::string name);
    void start_placing();
    void start_removal(std::string name);
    std::function<void(std::exception_ptr)> file_work_done(Reply success);
    void on_file_work_done(std::exception_ptr error, Reply success);
    void start_snapshot(std::string name);
    void on_snapshot_done(SnapshotOutcome outcome);
    void send_error(const std::exception_ptr& error);
    void send(Reply reply);
    void send_file(SnapshotOutcome snapshot);
    void arm_reply_deadline(bool replying_to_call);
    void on_sent(boost::beast::error_code error, bool keep_alive);
    void linger();
    void drain();
    void close();
    void arm(std::chrono::milliseconds limit);
    void disarm();

    ConnectionContext& context_;
    Socket socket_;
    boost::asio::steady_timer deadline_;
    unsigned deadline_generation_ = 0;
    bool deadline_passed_ = false;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<RequestBody>> parser_;
    std::optional<CallRoute> call_;  // set once a call's header is accepted
    // Set instead of parser_ while a project file arrives as the body.
    std::optional<boost::beast::http::request_parser<boost::beast::http::file_body>> upload_;
    std::shared_ptr<Arrival> arrival_;
    std::uint64_t uploaded_since_deadline_ = 0;
    boost::beast::http::response<boost::beast::http::string_body> response_;
    std::optional<boost::beast::http::response<boost::beast::http::file_body>> file_response_;
    PeerInfo peer_;
    Phase phase_ = Phase::idle;
    bool request_is_head_ = false;
    bool request_keeps_alive_ = false;
    bool replying_to_call_ = false;
    bool shutting_down_ = false;
};

}  // namespace qor::rpc4
