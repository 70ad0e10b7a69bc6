#pragma once

#include <stdexcept>
#include <string>

namespace qor::rpc4 {

// Every way a call can fail, as seen by a caller. The transport maps each kind
// to one HTTP status (http_status) and names it in error replies (kind_name).
enum class ErrorKind {
    bad_request,             // the request payload could not be decoded
    unauthorized,            // missing or wrong bearer token
    forbidden,               // refused by a policy, e.g. a path outside the projects folder
    not_found,               // unknown service, operation or URL
    method_not_allowed,      // HTTP method the URL does not serve
    length_required,         // a request body of no announced length and not chunked
    conflict,                // the request would replace what is there, e.g. a file put under a taken name
    too_large,               // request body over the configured limit
    unsupported_media_type,  // request content type names no known protocol
    unprocessable,           // understood, but what it names cannot serve, e.g. a folder opened as a project
    operation_failed,        // the operation itself threw
    unavailable,             // the server takes no more connections
};

int http_status(ErrorKind kind);
const char* kind_name(ErrorKind kind);

// what() is the text the caller receives, unchanged.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

struct BadRequest : Error {
    explicit BadRequest(const std::string& m) : Error(ErrorKind::bad_request, m) {}
};
struct Unauthorized : Error {
    explicit Unauthorized(const std::string& m) : Error(ErrorKind::unauthorized, m) {}
};
struct Forbidden : Error {
    explicit Forbidden(const std::string& m) : Error(ErrorKind::forbidden, m) {}
};
struct NotFound : Error {
    explicit NotFound(const std::string& m) : Error(ErrorKind::not_found, m) {}
};
struct Conflict : Error {
    explicit Conflict(const std::string& m) : Error(ErrorKind::conflict, m) {}
};
struct TooLarge : Error {
    explicit TooLarge(const std::string& m) : Error(ErrorKind::too_large, m) {}
};
struct Unprocessable : Error {
    explicit Unprocessable(const std::string& m) : Error(ErrorKind::unprocessable, m) {}
};
struct OperationFailed : Error {
    explicit OperationFailed(const std::string& m) : Error(ErrorKind::operation_failed, m) {}
};

}  // namespace qor::rpc4
