#pragma once

#include <cstdint>
#include <string_view>

namespace qor::rpc4 {

// How a request payload is encoded; the reply is encoded the same way.
//
// compact_binary: a marshalled Compact Binary payload, i.e. a 4-byte header
//   (protocol magic 0x4243 and the version 1 or 2, both uint16 little-endian)
//   followed by the value. The reply is marshalled with the request's version.
// simple_json: Simple JSON text of the value, without any header.
enum class Protocol { compact_binary, simple_json };

// The version field of a marshalled payload's header, so that a handler can
// marshal its reply with the version the caller spoke. Checking magic and
// version is left to the decoder, which reports them in its own words.
// Throws BadRequest when the payload is too short to hold a header.
std::uint16_t marshalled_version(std::string_view payload);

}  // namespace qor::rpc4
