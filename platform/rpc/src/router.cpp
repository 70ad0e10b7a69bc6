/*
 * Decides from a request header alone what becomes of the request: a finished reply, a call whose
 * body is read next, or a snapshot, arrival or removal of a project file. route is the entry
 * point. It calls route_or_throw, which tests the decoded path against the fixed URLs first and
 * the "/rpc/" and "/projects/" prefixes last, and hands prefixed paths to route_call or
 * route_project_file. Every rpc4 Error thrown on the way is turned into an error reply in route,
 * and a wrong method also gets an Allow header. Beyond options_ and registry_, only the project
 * checks read the file system.
 */
#include "router.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "bearer_token.h"
#include "json_text.h"
#include "project_files.h"
#include "qor/rpc4/path_policy.h"
#include "static_files.h"
#include "url_path.h"

namespace qor::rpc4 {
namespace {

namespace http = boost::beast::http;

// Both prefixes keep their trailing slash, so "/rpcx" matches neither, and bare "/rpc" and
// "/projects" are caught as listings before the prefix tests run.
constexpr std::string_view rpc_prefix = "/rpc/";
constexpr std::string_view projects_prefix = "/projects/";
// "a.db/snapshot" names the project "a.db" once this suffix is cut off.
constexpr std::string_view snapshot_suffix = "/snapshot";

// A 405 names the one method the URL serves.
struct WrongMethod : Error {
    // route copies `allowed` into the Allow header; route_project_file passes the list "GET, PUT"
    // here.
    WrongMethod(std::string_view method, std::string allowed_method)
        : Error(ErrorKind::method_not_allowed, "Method not allowed: " + std::string(method)),
          allowed(std::move(allowed_method)) {}
    std::string allowed;
};

// The method text is compared exactly, so "get" fails, and the 405 quotes the method as it was
// sent.
void require_method(const RequestHeader& header, const char* method) {
    if (header.method_string() != method) throw WrongMethod(header.method_string(), method);
}

// HEAD passes; every other method must be exactly "GET".
void require_get_or_head(const RequestHeader& header) {
    if (header.method() != http::verb::head) require_method(header, "GET");
}

// The four-iterator std::equal is false when the lengths differ, so "application/jsonx" never
// matches. The cast to unsigned char keeps tolower defined for bytes above 127.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The media type before any parameter, e.g. "application/json; charset=utf-8".
std::optional<Protocol> protocol_of(std::string_view content_type) {
    // With no ';', find gives npos and substr keeps the whole text. Example: "Application/JSON ;
    // charset=utf-8" is cut to "Application/JSON " and trimmed to "Application/JSON", which then
    // matches json_type if the two differ only in case.
    std::string_view type = content_type.substr(0, content_type.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    if (equals_ignoring_case(type, json_type)) return Protocol::simple_json;
    if (equals_ignoring_case(type, compact_binary_type)) return Protocol::compact_binary;
    return std::nullopt;
}

// Every field of Reply other than the content type and the body keeps its default.
Reply ok(std::string content_type, std::string body) {
    Reply reply;
    reply.content_type = std::move(content_type);
    reply.body = std::move(body);
    return reply;
}

}  // namespace

Route Router::route(const RequestHeader& header, std::optional<std::uint64_t> content_length, bool chunked) const {
    try {
        // A Reply decided from the header alone may still have a body waiting on the wire; the
        // check below sees it through a chunked body or a nonzero length.
        Route route = route_or_throw(header, content_length, chunked);
        // A body this reply did not need is not read, so the connection cannot
        // carry another request.
        if (auto* reply = std::get_if<Reply>(&route); reply && (chunked || content_length.value_or(0) > 0))
            reply->close = true;
        return route;
    } catch (const WrongMethod& error) {
        Reply reply = error_reply(error);
        reply.headers.emplace_back("Allow", error.allowed);
        return reply;
    } catch (const Error& error) {
        return error_reply(error);
    }
}

// The order of the tests decides who needs a token: health and page files are tested first and
// never call authorize. On the other URLs, authorize runs before the method check, so a request
// without a token gets 401 even when its method is also wrong.
Route Router::route_or_throw(const RequestHeader& header, std::optional<std::uint64_t> content_length,
                             bool chunked) const {
    const auto path = url_path(header.target());
    // url_path is null only for a broken percent escape.
    if (!path) throw BadRequest("Malformed URL: " + std::string(header.target()));

    if (*path == "/healthz") {
        require_get_or_head(header);
        return ok(json_type, "{\"status\":\"ok\"}");
    }
    // Without a static folder, "/" and "/static/..." fall through to the final 404.
    if (!options_.static_folder.empty() && is_static_path(*path)) {
        require_get_or_head(header);
        return static_file(*path);
    }
    if (*path == "/projects") {
        authorize(header);
        require_get_or_head(header);
        return project_listing();
    }
    if (*path == "/rpc") {
        authorize(header);
        // Unlike "/projects", the service listing takes only GET, so a HEAD request gets a 405.
        require_method(header, "GET");
        return listing();
    }
    if (path->starts_with(rpc_prefix)) {
        authorize(header);
        return route_call(path->substr(rpc_prefix.size()), header, content_length, chunked);
    }
    if (path->starts_with(projects_prefix)) {
        authorize(header);
        return route_project_file(path->substr(projects_prefix.size()), header, content_length, chunked);
    }
    throw NotFound("Unknown URL: " + *path);
}

// Example: "abc/open" gives id "abc" and operation "open"; "x/y/run" splits at the last slash into
// id "x/y" and operation "run".
CallRoute Router::route_call(const std::string& target, const RequestHeader& header,
                             std::optional<std::uint64_t> content_length, bool chunked) const {
    // Instance ids hold no '/', operation names neither; the last one splits them.
    const auto slash = target.rfind('/');
    // "run" (no slash), "/run" (empty id) and "abc/" (empty operation) are 404s. These are refused
    // before the method is checked, so the method makes no difference to them.
    if (slash == std::string::npos || slash == 0 || slash + 1 == target.size())
        throw NotFound("Unknown URL: " + std::string(rpc_prefix) + target);
    require_method(header, "POST");

    // An absent header reads as empty text here and is quoted as "" in the 415 message.
    const std::string content_type(header[http::field::content_type]);
    const auto protocol = protocol_of(content_type);
    if (!protocol)
        throw Error(ErrorKind::unsupported_media_type, "Unsupported content type: \"" + content_type + "\"; use " +
                                                           json_type + " or " + compact_binary_type);
    // Without a length or chunks the body would end only when the client
    // closes, which no client of this protocol does.
    if (!content_length && !chunked)
        throw Error(ErrorKind::length_required, "Request body needs a Content-Length or chunked encoding");
    // Only a length announced in the header can be checked here; a chunked body shows its size
    // only as it arrives.
    if (content_length && *content_length > options_.body_limit)
        throw TooLarge("Request body exceeds the limit of " + std::to_string(options_.body_limit) + " bytes");
    // Aggregate order is id, operation, protocol.
    return {target.substr(0, slash), target.substr(slash + 1), *protocol};
}

// Names are resolved as `open` resolves them, so that a name leaving the
// projects folder is refused alike. A file that is not there is not made (as
// `open` would) but answered 404; one that is there is not replaced (409).
// DELETE names the file by the whole rest of the path, the others by what
// comes before "/snapshot".
Route Router::route_project_file(const std::string& target, const RequestHeader& header,
                                 std::optional<std::uint64_t> content_length, bool chunked) const {
    // Examples: DELETE "a.db" removes "a.db"; GET "a.db/snapshot" snapshots "a.db"; a DELETE of
    // "a.db/snapshot" would name that whole text.
    const bool removal = header.method() == http::verb::delete_;
    // The size test refuses "/snapshot" with nothing before it, which would otherwise name an
    // empty project.
    if (!removal && (!target.ends_with(snapshot_suffix) || target.size() == snapshot_suffix.size()))
        throw NotFound("Unknown URL: " + std::string(projects_prefix) + target);
    std::string name = removal ? target : target.substr(0, target.size() - snapshot_suffix.size());
    // PUT is taken before the method check below, and route_arrival applies its own rules on
    // length and existence.
    if (header.method() == http::verb::put) return route_arrival(std::move(name), content_length, chunked);
    // POST and HEAD on a snapshot URL both end here, as 405 with Allow "GET, PUT".
    if (!removal && header.method() != http::verb::get) throw WrongMethod(header.method_string(), "GET, PUT");
    if (chunked || content_length.value_or(0) > 0)
        throw BadRequest(removal ? "A removal request has no body" : "A snapshot request has no body");
    std::error_code unreadable;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // answers 404 like a missing one. A directory also fails this test; a symbolic link is
    // followed to its target.
    if (!std::filesystem::is_regular_file(resolve_project_path(name), unreadable))
        throw NotFound("Unknown project: " + name);
    if (removal) return RemovalRoute{std::move(name)};
    return SnapshotRoute{std::move(name)};
}

// Arrivals are held to upload_limit rather than the body_limit of calls.
ArrivalRoute Router::route_arrival(std::string name, std::optional<std::uint64_t> content_length,
                                   bool chunked) const {
    if (!content_length && !chunked)
        throw Error(ErrorKind::length_required, "Request body needs a Content-Length or chunked encoding");
    if (content_length && *content_length > options_.upload_limit)
        throw TooLarge("Project file exceeds the limit of " + std::to_string(options_.upload_limit) + " bytes");
    std::error_code unreadable;
    // symlink_status does not follow links, so a link of that name counts as taken even when its
    // target is missing.
    if (std::filesystem::exists(std::filesystem::symlink_status(resolve_project_path(name), unreadable)))
        throw Conflict("A project file of that name exists: " + name);
    return {std::move(name)};
}

// The file is read on every request, so the reply always holds its current contents.
Reply Router::static_file(const std::string& path) const {
    const auto file = load_static_file(options_.static_folder, path);
    if (!file) throw NotFound("Unknown URL: " + path);
    Reply reply = ok(file->content_type, file->body);
    // The page and its modules change with every build of the server.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    // nosniff keeps browsers from treating the body as any type other than the one sent.
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
}

// An empty configured token switches authorization off for every URL.
void Router::authorize(const RequestHeader& header) const {
    if (options_.token.empty()) return;
    const auto authorization = header[http::field::authorization];
    if (authorization.empty()) throw Unauthorized("Missing bearer token");
    if (!bearer_token_matches(authorization, options_.token)) throw Unauthorized("Wrong bearer token");
}

// The JSON is written by hand: the strings go through append_json_string, and each `first` flag
// puts commas only between items. The shape is
// {"services":[{"id":…,"service":…,"operations":[{"name":…,"request":…,"reply":…}]}]}, in the
// order that registry_.list() yields.
Reply Router::listing() const {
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
    return ok(json_type, std::move(body));
}

// With no project files the body is {"projects":[]}; otherwise names follow in the order
// project_files returns them.
Reply Router::project_listing() const {
    std::string body = "{\"projects\":[";
    bool first = true;
    for (const std::string& name : project_files(path_policy().projects_folder)) {
        if (!first) body += ',';
        first = false;
        append_json_string(body, name);
    }
    body += "]}";
    return ok(json_type, std::move(body));
}

}  // namespace qor::rpc4
