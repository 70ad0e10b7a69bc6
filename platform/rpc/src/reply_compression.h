// Large replies travel compressed to clients that say they accept it: a
// model's area meshes are tens of megabytes of Compact Binary, its results
// megabytes of JSON, and both shrink to a fraction.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qor::rpc4 {

// Below this a reply goes out as it is: the bytes saved would not pay for
// the work on both ends.
constexpr std::size_t smallest_compressed_reply = 64 * 1024;

struct CompressedReply {
    std::string content_encoding;  // "gzip" or "deflate", for the Content-Encoding header
    std::string body;
};

// The reply body compressed with the coding the request's Accept-Encoding
// prefers (gzip before deflate where both are equally welcome; "q=0"
// refuses a coding), or nothing where the client accepts neither, the body
// is smaller than smallest_compressed_reply, or compressing fails: the reply
// then goes out as it is, which every client can read.
std::optional<CompressedReply> compress_reply(std::string_view body, std::string_view accept_encoding);

}  // namespace qor::rpc4
