#include "connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <limits>

namespace qor::rpc4 {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;

// Large enough for any header a client of this server sends, small enough
// that a thousand connections reading one cost little.
constexpr std::uint32_t header_limit = 32 * 1024;
// Room offered to each read from a connection.
constexpr std::size_t read_size = 64 * 1024;
// How long a reply to a call may take to go out once the server shuts down.
constexpr auto shutdown_reply_timeout = 5s;
// After a reply that leaves part of a request unread, how long the rest is
// read and dropped before the connection closes: closing with unread bytes
// resets the connection, and the reset can destroy the reply before the
// client has read it.
constexpr auto linger_time = 2s;
// A project file may take longer than request_timeout to arrive, as long as
// every request_timeout brings this much more of it.
constexpr std::uint64_t upload_pace = std::uint64_t{1} << 20;

// What a client whose header could not be parsed is told.
Error header_error(beast::error_code error) {
    if (error == http::error::header_limit)
        return BadRequest("Request header exceeds the limit of " + std::to_string(header_limit) + " bytes");
    if (error == http::error::bad_content_length) return BadRequest("Malformed Content-Length");
    if (error == http::error::bad_transfer_encoding) return BadRequest("Malformed Transfer-Encoding");
    return BadRequest("Malformed request: " + error.message());
}

// Beast takes repeated lengths of one value as one; a request whose framing
// two parties may read differently is refused instead.
bool has_repeated_length(const RequestHeader& header) {
    return header.count(http::field::content_length) > 1 ||
           header[http::field::content_length].find(',') != std::string_view::npos;
}

bool expects_continue(const RequestHeader& header) {
    const auto expect = header[http::field::expect];
    return header.version() >= 11 && beast::iequals(expect, "100-continue");
}

std::optional<std::uint64_t> to_std(const boost::optional<std::uint64_t>& value) {
    return value ? std::optional(*value) : std::nullopt;
}

}  // namespace

Connection::Connection(Socket socket, ConnectionContext& context)
    : context_(context), socket_(std::move(socket)), deadline_(socket_.get_executor()) {}

Connection::~Connection() { context_.table.forget(this); }

void Connection::start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        const auto peer = self->socket_.remote_endpoint(ignored);
        self->peer_ = {peer.address().to_string(), peer.port()};
        self->socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        self->await_request();
    });
}

void Connection::refuse(const Error& error) {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this(), reply = error_reply(error)]() mutable {
        self->send(std::move(reply));
    });
}

void Connection::shut_down() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] {
        self->shutting_down_ = true;
        if (self->phase_ == Phase::calling) return;
        if (self->phase_ == Phase::replying && self->replying_to_call_) {
            self->arm(std::min<std::chrono::milliseconds>(self->context_.options.reply_timeout,
                                                          shutdown_reply_timeout));
            return;
        }
        self->close();
    });
}

// The parser is fed by hand from the connection's buffer rather than by
// Beast's read operations: a small request then costs one read and one
// handler, however many of its parts (header, body) it arrives in.
void Connection::await_request() {
    phase_ = Phase::idle;
    replying_to_call_ = false;
    request_is_head_ = false;
    request_keeps_alive_ = false;
    call_.reset();
    upload_.reset();
    arrival_.reset();
    parser_.emplace();
    parser_->header_limit(header_limit);
    // The header is judged before the body limit applies, so that an
    // unauthorised or misdirected request hears about that first. (No limit
    // at all, boost::none, compares as below every length in this parser.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    if (buffer_.size() > 0) return begin_request();  // pipelined
    arm(context_.options.idle_timeout);
    read_more();
}

// The whole-request deadline runs from the request's first byte.
void Connection::begin_request() {
    phase_ = Phase::reading;
    arm(context_.options.request_timeout);
    parse();
}

void Connection::read_more() {
    socket_.async_read_some(buffer_.prepare(read_size), [self = shared_from_this()](beast::error_code error,
                                                                                   std::size_t received) {
        if (self->phase_ != Phase::idle && self->phase_ != Phase::reading) return;
        if (error) return self->on_read_failed(error);
        self->buffer_.commit(received);
        if (self->phase_ == Phase::idle) return self->begin_request();
        self->parse();
    });
}

void Connection::on_read_failed(beast::error_code error) {
    // Between requests: the idle deadline, a shutdown, or the client left.
    if (phase_ == Phase::idle) return close();
    if (error == asio::error::operation_aborted && !deadline_passed_) return close();  // shutdown
    const bool in_body = reading_parser().is_header_done();
    // A client that stops sending, or half-closes, inside a request is told
    // why it was not served; one that closed before its body is simply gone.
    if (error == asio::error::operation_aborted)
        return send(error_reply(BadRequest(in_body ? "Incomplete request body" : "Incomplete request header")));
    if (error == asio::error::eof && in_body) return send(error_reply(BadRequest("Incomplete request body")));
    close();
}

boost::beast::http::basic_parser<true>& Connection::reading_parser() {
    if (upload_) return *upload_;
    return *parser_;
}

// False when the parser needs more bytes (a read is then under way) or
// failed (the client is then answered).
bool Connection::feed() {
    auto& parser = reading_parser();
    beast::error_code error;
    const std::size_t used = buffer_.size() == 0 ? 0 : parser.put(buffer_.data(), error);
    buffer_.consume(used);
    if (upload_ && (uploaded_since_deadline_ += used) >= upload_pace) {
        uploaded_since_deadline_ = 0;
        arm(context_.options.request_timeout);
    }
    // Inside a body the parser takes what there is without asking for more.
    if (error == http::error::need_more || (!error && used == 0)) {
        read_more();
        return false;
    }
    if (!error) return true;
    if (!parser.is_header_done()) {
        send(error_reply(header_error(error)));
    } else if (error == http::error::body_limit) {
        send(error_reply(upload_ ? TooLarge("Project file exceeds the limit of " +
                                            std::to_string(context_.options.upload_limit) + " bytes")
                                 : TooLarge("Request body exceeds the limit of " +
                                            std::to_string(context_.options.body_limit) + " bytes")));
    } else if (error.category() != beast::http::make_error_code(http::error::need_more).category()) {
        // The file that a project arrives in could not take it (a full disk).
        send(error_reply(OperationFailed("Cannot store the project file: " + error.message())));
    } else {
        send(error_reply(BadRequest("Malformed chunked body")));
    }
    return false;
}

void Connection::parse() {
    if (call_ || upload_) return parse_body();
    if (!feed()) return;
    if (!parser_->is_header_done()) return read_more();
    on_header();
}

void Connection::on_header() {
    const RequestHeader& header = parser_->get();
    request_is_head_ = header.method() == http::verb::head;
    request_keeps_alive_ = parser_->keep_alive();
    if (has_repeated_length(header)) return send(error_reply(BadRequest("Duplicate Content-Length")));
    Route route = context_.router.route(header, to_std(parser_->content_length()), parser_->chunked());
    if (auto* reply = std::get_if<Reply>(&route)) return send(std::move(*reply));
    if (auto* snapshot = std::get_if<SnapshotRoute>(&route)) return start_snapshot(std::move(snapshot->name));
    if (auto* removal = std::get_if<RemovalRoute>(&route)) return start_removal(std::move(removal->name));
    // Read now: an arrival takes the header over into a parser of its own.
    const bool continue_first = expects_continue(header);
    if (auto* arrival = std::get_if<ArrivalRoute>(&route)) {
        start_arrival(std::move(arrival->name));
        if (!upload_) return;
    } else {
        call_ = std::move(std::get<CallRoute>(route));
        parser_->body_limit(context_.options.body_limit);
    }
    if (!continue_first) return parse_body();
    static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(go_on.data(), go_on.size()),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error || self->phase_ != Phase::reading) return self->close();
                          self->parse_body();
                      });
}

void Connection::parse_body() {
    while (!reading_parser().is_done())
        if (!feed()) return;
    if (upload_) return start_placing();
    start_call();
}

void Connection::start_call() {
    const CallRoute call = std::move(*call_);
    call_.reset();
    if (!context_.table.begin_call()) return close();
    phase_ = Phase::calling;
    disarm();
    std::string payload = std::move(parser_->get().body());
    std::string accept_encoding(parser_->get()[http::field::accept_encoding]);
    parser_.reset();
    try {
        context_.registry.submit(call.id, call.operation, std::move(payload), call.protocol, peer_,
                                 context_.schedule,
                                 [self = shared_from_this(), protocol = call.protocol,
                                  accept_encoding = std::move(accept_encoding)](CallOutcome outcome) {
                                     // A large reply is compressed here, on the
                                     // worker that ran the call, so that no I/O
                                     // thread spends the time.
                                     std::optional<CompressedReply> compressed;
                                     if (!outcome.error) compressed = compress_reply(outcome.reply, accept_encoding);
                                     self->context_.table.end_call();
                                     // Runs at once on this thread when the
                                     // strand is free, as it usually is.
                                     asio::dispatch(self->socket_.get_executor(),
                                                [self, protocol, outcome = std::move(outcome),
                                                 compressed = std::move(compressed)]() mutable {
                                                    self->on_call_done(std::move(outcome), protocol,
                                                                       std::move(compressed));
                                                });
                                 });
    } catch (const Error& refused) {
        context_.table.end_call();
        send(error_reply(refused));
    }
}

void Connection::on_call_done(CallOutcome outcome, Protocol protocol, std::optional<CompressedReply> compressed) {
    replying_to_call_ = true;
    if (outcome.error) return send_error(outcome.error);
    Reply reply;
    reply.content_type = protocol == Protocol::simple_json ? json_type : compact_binary_type;
    if (compressed) {
        reply.body = std::move(compressed->body);
        reply.headers.emplace_back("Content-Encoding", std::move(compressed->content_encoding));
        reply.headers.emplace_back("Vary", "Accept-Encoding");
    } else {
        reply.body = std::move(outcome.reply);
    }
    send(std::move(reply));
}

// The body goes straight into the arrival's file, so that a large project
// is never held in memory. Refusals answer at once, the body unread.
void Connection::start_arrival(std::string name) {
    try {
        arrival_ = std::make_shared<Arrival>(context_.registry.file_snapshots(), std::move(name));
        upload_.emplace(std::move(*parser_));
        parser_.reset();
        beast::error_code error;
        upload_->get().body().open(arrival_->path().c_str(), beast::file_mode::write, error);
        if (error) throw OperationFailed("Cannot store the project file: " + error.message());
        upload_->body_limit(context_.options.upload_limit);
        uploaded_since_deadline_ = 0;
    } catch (const Error& refused) {
        upload_.reset();
        arrival_.reset();
        send(error_reply(refused));
    }
}

// Like a call for the connection and the shutdown: it holds a call slot of
// the table while a worker checks and places the file.
void Connection::start_placing() {
    upload_.reset();  // closes the file; what arrived is all written
    std::shared_ptr<Arrival> arrival = std::move(arrival_);
    if (!context_.table.begin_call()) return close();
    phase_ = Phase::calling;
    disarm();
    Reply created;
    created.status = 201;
    created.content_type = json_type;
    created.body = "{\"status\":\"created\"}";
    place_arrival(std::move(arrival), context_.schedule, file_work_done(std::move(created)));
}

void Connection::start_removal(std::string name) {
    if (!context_.table.begin_call()) return close();
    phase_ = Phase::calling;
    disarm();
    parser_.reset();
    Reply removed;
    removed.content_type = json_type;
    removed.body = "{\"status\":\"removed\"}";
    remove_project_file(context_.registry, std::move(name), context_.schedule, file_work_done(std::move(removed)));
}

// Tells the connection, on its strand, how work on a whole file ended:
// `success` is the reply when it did not fail.
std::function<void(std::exception_ptr)> Connection::file_work_done(Reply success) {
    return [self = shared_from_this(), success = std::move(success)](std::exception_ptr error) {
        self->context_.table.end_call();
        asio::dispatch(self->socket_.get_executor(),
                       [self, error, success]() mutable { self->on_file_work_done(error, std::move(success)); });
    };
}

void Connection::on_file_work_done(std::exception_ptr error, Reply success) {
    replying_to_call_ = true;
    if (error) return send_error(error);
    send(std::move(success));
}

// A snapshot is a call as far as the connection and the shutdown go: it
// holds a call slot of the table while its steps run.
void Connection::start_snapshot(std::string name) {
    if (!context_.table.begin_call()) return close();
    phase_ = Phase::calling;
    disarm();
    parser_.reset();
    take_snapshot(context_.registry, std::move(name), context_.schedule,
                  [self = shared_from_this()](SnapshotOutcome outcome) {
                      self->context_.table.end_call();
                      asio::dispatch(self->socket_.get_executor(),
                                     [self, outcome = std::move(outcome)]() mutable {
                                         self->on_snapshot_done(std::move(outcome));
                                     });
                  });
}

void Connection::on_snapshot_done(SnapshotOutcome outcome) {
    replying_to_call_ = true;
    if (outcome.error) return send_error(outcome.error);
    send_file(std::move(outcome));
}

void Connection::send_error(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& refused) {
        send(error_reply(refused));
    } catch (const std::exception& fault) {
        // Failures of the transport itself, e.g. memory for a large reply.
        send(error_reply(OperationFailed(fault.what())));
    }
}

void Connection::send(Reply reply) {
    if (phase_ == Phase::closed) return;
    const bool keep_alive = request_keeps_alive_ && !reply.close && !shutting_down_;
    const bool replying_to_call = replying_to_call_;
    phase_ = Phase::replying;

    response_ = {};
    response_.result(reply.status);
    response_.version(11);
    response_.set(http::field::content_type, reply.content_type);
    for (const auto& [name, value] : reply.headers) response_.set(name, value);
    if (!context_.options.node_name.empty()) response_.set("X-Fea-Node", context_.options.node_name);
    response_.keep_alive(keep_alive);
    if (request_is_head_) {
        response_.content_length(reply.body.size());
    } else {
        response_.body() = std::move(reply.body);
        response_.prepare_payload();
    }
    arm_reply_deadline(replying_to_call);
    http::async_write(socket_, response_,
                      [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                          self->on_sent(error, keep_alive);
                      });
}

void Connection::send_file(SnapshotOutcome snapshot) {
    if (phase_ == Phase::closed) return;
    const bool keep_alive = request_keeps_alive_ && !shutting_down_;
    phase_ = Phase::replying;
    file_response_.emplace();
    file_response_->result(http::status::ok);
    file_response_->version(11);
    file_response_->set(http::field::content_type, "application/vnd.sqlite3");
    file_response_->keep_alive(keep_alive);
    beast::error_code error;
    file_response_->body().reset(std::move(snapshot.file), error);
    if (error) {
        file_response_.reset();
        return send(error_reply(OperationFailed("Cannot read the snapshot: " + error.message())));
    }
    file_response_->prepare_payload();
    arm_reply_deadline(true);
    http::async_write(socket_, *file_response_,
                      [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                          self->file_response_.reset();
                          self->on_sent(error, keep_alive);
                      });
}

void Connection::arm_reply_deadline(bool replying_to_call) {
    const auto& options = context_.options;
    arm(shutting_down_ && replying_to_call
            ? std::min<std::chrono::milliseconds>(options.reply_timeout, shutdown_reply_timeout)
            : options.reply_timeout);
}

void Connection::on_sent(beast::error_code error, bool keep_alive) {
    if (phase_ != Phase::replying) return;
    response_ = {};
    if (error) return close();
    // A call's reply during shutdown answered a whole request: nothing is
    // left unread that could reset the connection.
    if (shutting_down_) return close();
    if (keep_alive) return await_request();
    linger();
}

void Connection::linger() {
    phase_ = Phase::lingering;
    parser_.reset();
    upload_.reset();
    arrival_.reset();
    beast::error_code ignored;
    socket_.shutdown(Socket::shutdown_send, ignored);
    arm(linger_time);
    drain();
}

void Connection::drain() {
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(read_size), [self = shared_from_this()](beast::error_code error,
                                                                                    std::size_t) {
        if (error || self->phase_ != Phase::lingering) return self->close();
        self->drain();
    });
}

void Connection::close() {
    if (phase_ == Phase::closed) return;
    phase_ = Phase::closed;
    disarm();
    parser_.reset();
    upload_.reset();
    arrival_.reset();
    beast::error_code ignored;
    socket_.shutdown(Socket::shutdown_both, ignored);
    socket_.close(ignored);
}

// One timer serves every deadline; a generation number tells a wait that
// was superseded from the one that counts. When it passes, the pending
// operation is cancelled and its handler decides what the client hears.
void Connection::arm(std::chrono::milliseconds limit) {
    const unsigned generation = ++deadline_generation_;
    deadline_passed_ = false;
    deadline_.expires_after(limit);
    deadline_.async_wait([self = shared_from_this(), generation](beast::error_code error) {
        if (error || generation != self->deadline_generation_) return;
        self->deadline_passed_ = true;
        beast::error_code ignored;
        self->socket_.cancel(ignored);
    });
}

void Connection::disarm() {
    ++deadline_generation_;
    deadline_.cancel();
}

}  // namespace qor::rpc4
