/*
 * Builds a JSON error reply: the message and kind name are escaped by append_json_string, and the
 * status comes from the kind.
 */
#include "reply.h"

#include "json_text.h"

namespace qor::rpc4 {

Reply error_reply(const Error& error) {
    Reply reply;
    reply.status = static_cast<unsigned>(http_status(error.kind()));
    reply.content_type = json_type;
    reply.body = "{\"error\":";
    append_json_string(reply.body, error.what());
    reply.body += ",\"type\":";
    append_json_string(reply.body, kind_name(error.kind()));
    reply.body += '}';
    // Unauthorized replies name the Bearer scheme.
    if (error.kind() == ErrorKind::unauthorized) reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    reply.close = true;
    return reply;
}

}  // namespace qor::rpc4
