/*
 * Reads the version from a marshalled payload's 4-byte header; shorter payloads throw BadRequest.
 */
#include "qor/rpc4/protocol.h"

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {

std::uint16_t marshalled_version(std::string_view payload) {
    if (payload.size() < 4) throw BadRequest("Marshalled payload shorter than its 4-byte header");
    const auto byte = [&](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(payload[i])); };
    // Little-endian: bytes 0x05 and 0x01 give 0x0105.
    return static_cast<std::uint16_t>(byte(2) | (byte(3) << 8));
}

}  // namespace qor::rpc4
