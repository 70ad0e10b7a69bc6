/*
 * Maps each ErrorKind to the HTTP status of its reply and to the lowercase name that goes into the
 * reply's "type" field, one switch per mapping.
 */
#include "qor/rpc4/errors.h"

namespace qor::rpc4 {

int http_status(ErrorKind kind) {
    // No default case, so a compiler that warns on unhandled enumerators flags a new kind that
    // lacks a status here.
    switch (kind) {
        case ErrorKind::bad_request: return 400;
        case ErrorKind::unauthorized: return 401;
        case ErrorKind::forbidden: return 403;
        case ErrorKind::not_found: return 404;
        case ErrorKind::method_not_allowed: return 405;
        case ErrorKind::length_required: return 411;
        case ErrorKind::conflict: return 409;
        case ErrorKind::too_large: return 413;
        case ErrorKind::unsupported_media_type: return 415;
        case ErrorKind::unprocessable: return 422;
        case ErrorKind::operation_failed: return 500;
        case ErrorKind::unavailable: return 503;
    }
    // A value outside the enumerators, such as one cast from an integer, falls out of the switch
    // and is answered as an operation failure: status 500 here, and "operation_failed" from
    // kind_name below.
    return 500;
}

const char* kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::bad_request: return "bad_request";
        case ErrorKind::unauthorized: return "unauthorized";
        case ErrorKind::forbidden: return "forbidden";
        case ErrorKind::not_found: return "not_found";
        case ErrorKind::method_not_allowed: return "method_not_allowed";
        case ErrorKind::length_required: return "length_required";
        case ErrorKind::conflict: return "conflict";
        case ErrorKind::too_large: return "too_large";
        case ErrorKind::unsupported_media_type: return "unsupported_media_type";
        case ErrorKind::unprocessable: return "unprocessable";
        case ErrorKind::operation_failed: return "operation_failed";
        case ErrorKind::unavailable: return "unavailable";
    }
    return "operation_failed";
}

}  // namespace qor::rpc4
