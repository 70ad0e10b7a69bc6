/*
 * Serves one HTTP request on a Poco server thread. serve picks a route by path: a health check,
 * static files, the service listing or a call. Any Error thrown on the way reaches handleRequest
 * and becomes a JSON error reply with the matching status. A call passes the bearer token and
 * method checks, takes its protocol from the Content-Type, reads the whole body under the size
 * limit, then hands it to the registry and sends the reply with the same content type.
 */
#include "http_request_handler.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/MediaType.h>
#include <Poco/URI.h>

#include <algorithm>
#include <optional>

#include "bearer_token.h"
#include "json_text.h"
#include "static_files.h"

namespace qor::rpc4 {
namespace {

using Poco::Net::HTTPRequest;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

constexpr const char* json_type = "application/json";
constexpr const char* compact_binary_type = "application/x-bond-compact-binary";
// Only paths under this prefix are calls; the bare "/rpc" with no trailing slash is the listing
// and is matched on its own in serve.
constexpr std::string_view rpc_prefix = "/rpc/";

// Content-Length is set before send() opens the stream, so the body goes out with a fixed length.
// A response can be sent only once, which is why answer_failure checks sent() first.
void send(HTTPServerResponse& response, int status, const std::string& content_type, const std::string& body) {
    response.setStatus(static_cast<HTTPServerResponse::HTTPStatus>(status));
    response.setContentType(content_type);
    response.setContentLength64(static_cast<Poco::Int64>(body.size()));
    response.send().write(body.data(), static_cast<std::streamsize>(body.size()));
}

// For example, a NotFound for "/x" gives {"error":"Unknown URL: /x","type":"not_found"}.
void send_error(HTTPServerResponse& response, const Error& error) {
    std::string body = "{\"error\":";
    append_json_string(body, error.what());
    body += ",\"type\":";
    append_json_string(body, kind_name(error.kind()));
    body += '}';
    // The request body may be partly unread, so the connection cannot carry
    // another request.
    response.setKeepAlive(false);
    // A 401 names the scheme the client has to use.
    if (error.kind() == ErrorKind::unauthorized) response.set("WWW-Authenticate", "Bearer");
    send(response, http_status(error.kind()), json_type, body);
}

// The Allow header is set before the throw and is still on the response when send_error builds the
// 405, so the client learns which method the URL takes.
void require_method(const HTTPServerRequest& request, const std::string& method, HTTPServerResponse& response) {
    if (request.getMethod() == method) return;
    response.set("Allow", method);
    throw Error(ErrorKind::method_not_allowed, "Method not allowed: " + request.getMethod());
}

// An empty type returns before parsing. matches compares only type and subtype, so parameters are
// ignored: "application/json; charset=utf-8" is still simple_json.
std::optional<Protocol> protocol_of(const std::string& content_type) {
    if (content_type.empty()) return std::nullopt;
    const Poco::Net::MediaType type(content_type);
    if (type.matches("application", "json")) return Protocol::simple_json;
    if (type.matches("application", "x-bond-compact-binary")) return Protocol::compact_binary;
    return std::nullopt;
}

// Once the status line and headers have gone out, for example when the failure came while a reply
// body was being written, there is no way to send an error any more, so nothing is sent.
void answer_failure(HTTPServerResponse& response, const Error& error) {
    if (response.sent()) return;
    try {
        send_error(response, error);
    } catch (const Poco::Exception&) {
        // The client is gone; there is no one left to tell.
    }
}

}  // namespace

// An Error keeps its kind and status. Any other std::exception, Poco's own included, is answered
// as a 500 operation_failed.
void HttpRequestHandler::handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) {
    try {
        serve(request, response);
    } catch (const Error& error) {
        answer_failure(response, error);
    } catch (const std::exception& e) {
        // Failures of the transport itself, e.g. memory for a large body.
        answer_failure(response, OperationFailed(e.what()));
    }
}

void HttpRequestHandler::serve(HTTPServerRequest& request, HTTPServerResponse& response) {
    std::string path;
    try {
        // getPath drops the query string, so "/healthz?probe=1" still matches the health check.
        path = Poco::URI(request.getURI()).getPath();
    } catch (const Poco::SyntaxException&) {
        throw BadRequest("Malformed URL: " + request.getURI());
    }

    if (path == "/healthz") {
        // HEAD skips the method check; any other method but GET gets 405 with "Allow: GET". The
        // health check and static files need no token.
        if (request.getMethod() != HTTPRequest::HTTP_HEAD) require_method(request, HTTPRequest::HTTP_GET, response);
        send(response, 200, json_type, "{\"status\":\"ok\"}");
    } else if (!options_.static_folder.empty() && is_static_path(path)) {
        serve_static(path, request, response);
    } else if (path == "/rpc") {
        authorize(request);
        require_method(request, HTTPRequest::HTTP_GET, response);
        serve_listing(response);
    } else if (path.starts_with(rpc_prefix)) {
        authorize(request);
        serve_call(path.substr(rpc_prefix.size()), request, response);
    } else {
        throw NotFound("Unknown URL: " + path);
    }
}

void HttpRequestHandler::serve_static(const std::string& path, HTTPServerRequest& request,
                                      HTTPServerResponse& response) {
    if (request.getMethod() != HTTPRequest::HTTP_HEAD) require_method(request, HTTPRequest::HTTP_GET, response);
    const auto file = load_static_file(options_.static_folder, path);
    if (!file) throw NotFound("Unknown URL: " + path);
    // The page and its modules change with every build of the server.
    response.set("Cache-Control", "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    send(response, 200, file->content_type, file->body);
}

// An empty token turns the check off; the server constructor refuses to listen on a non-loopback
// address in that case.
void HttpRequestHandler::authorize(const HTTPServerRequest& request) const {
    if (options_.token.empty()) return;
    const std::string& authorization = request.get("Authorization", "");
    if (authorization.empty()) throw Unauthorized("Missing bearer token");
    if (!bearer_token_matches(authorization, options_.token)) throw Unauthorized("Wrong bearer token");
}

void HttpRequestHandler::serve_call(const std::string& target, HTTPServerRequest& request,
                                    HTTPServerResponse& response) {
    // Instance ids hold no '/', operation names neither; the last one splits them.
    const auto slash = target.rfind('/');
    // For example "p1/Open" gives id "p1" and operation "Open". "/Open", "p1/" and "p1" all have
    // nothing on one side of the split and are 404. A target with more slashes keeps them in the
    // id.
    if (slash == std::string::npos || slash == 0 || slash + 1 == target.size())
        throw NotFound("Unknown URL: " + std::string(rpc_prefix) + target);
    const std::string id = target.substr(0, slash);
    const std::string operation = target.substr(slash + 1);

    // The method is checked only after the URL split, so a malformed call path is 404 even for a
    // GET.
    require_method(request, HTTPRequest::HTTP_POST, response);
    const std::string content_type = request.getContentType();
    const auto protocol = protocol_of(content_type);
    if (!protocol)
        throw Error(ErrorKind::unsupported_media_type,
                    "Unsupported content type: \"" + content_type + "\"; use " + json_type + " or " +
                        compact_binary_type);

    // Read everything before the call takes the service's lock: a client that
    // stalls mid-body must not keep other callers of the same project waiting.
    const std::string body = read_body(request);
    const PeerInfo peer{request.clientAddress().host().toString(), request.clientAddress().port()};
    const std::string reply = registry_.call(id, operation, body, *protocol, peer);
    send(response, 200, *protocol == Protocol::simple_json ? json_type : compact_binary_type, reply);
}

std::string HttpRequestHandler::read_body(HTTPServerRequest& request) const {
    const auto too_large = [&] {
        return TooLarge("Request body exceeds the limit of " + std::to_string(options_.body_limit) + " bytes");
    };
    const bool has_length = request.hasContentLength();
    // Without Content-Length (a chunked body) the length is 0 and only the growing limit checks
    // below bound the body.
    const auto length = has_length ? static_cast<std::uint64_t>(request.getContentLength64()) : 0;
    if (length > options_.body_limit) throw too_large();

    // Read straight into the body. A client may announce a large body and
    // send nothing, so room doubles with the bytes that arrive beyond the
    // first 4 MiB, and never goes beyond the one byte past the limit that
    // shows it was exceeded. One byte more than announced lets the first read
    // meet the end.
    const auto room_for = [&](std::uint64_t wanted, std::size_t used) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, options_.body_limit - used + 1));
    };
    constexpr std::uint64_t first_room_limit = std::uint64_t{4} << 20;
    // With Content-Length 100 the first room is 101: the read gets 100 bytes, hits end of stream
    // and stops the loop. With 10 MiB and a 64 MiB limit the rooms are 4 MiB+1, then 4 MiB and
    // then 8 MiB, so the body doubles only as bytes actually arrive.
    std::size_t room = room_for(has_length ? std::min(length, first_room_limit) + 1 : 64 * 1024, 0);
    std::string body;
    std::istream& in = request.stream();
    try {
        // A read that cannot fill its room sets failbit, so the loop ends at the first short read;
        // only a read that fills its room exactly goes round again.
        while (in) {
            const std::size_t used = body.size();
            body.resize(used + room);
            in.read(body.data() + used, static_cast<std::streamsize>(room));
            body.resize(used + static_cast<std::size_t>(in.gcount()));
            if (body.size() > options_.body_limit) throw too_large();
            room = room_for(std::max<std::size_t>(body.size(), 64 * 1024), body.size());
        }
    } catch (const Poco::Exception&) {
        // Poco exceptions raised by the stream while reading are answered with the same 400 as a
        // short body.
        throw BadRequest("Incomplete request body");
    }
    // A timeout or a dropped connection ends the stream early, with badbit set.
    if (in.bad() || (has_length && body.size() != length)) throw BadRequest("Incomplete request body");
    return body;
}

// Builds, for example,
// {"services":[{"id":"p1","service":"S","operations":[{"name":"Open","request":"R","reply":"P"}]}]}.
// The first_* flags put commas only between items, so an empty registry gives {"services":[]}.
void HttpRequestHandler::serve_listing(HTTPServerResponse& response) {
    std::string body = "{\"services\":[";
    bool first_service = true;
    for (const auto& [id, descriptor] : registry_.list()) {
        if (!first_service) body += ',';
        first_service = false;
        body += "{\"id\":";
        append_json_string(body, id);
        body += ",\"service\":";
        append_json_string(body, descriptor->name);
        body += ",\"operations\":[";
        bool first_operation = true;
        for (const Operation& op : descriptor->operations) {
            if (!first_operation) body += ',';
            first_operation = false;
            body += "{\"name\":";
            append_json_string(body, op.name);
            body += ",\"request\":";
            append_json_string(body, op.request_type);
            body += ",\"reply\":";
            append_json_string(body, op.reply_type);
            body += '}';
        }
        body += "]}";
    }
    body += "]}";
    send(response, 200, json_type, body);
}

}  // namespace qor::rpc4
