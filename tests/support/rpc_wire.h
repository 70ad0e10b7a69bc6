// Requests and replies as a remote caller puts them on the wire.
#pragma once

#include <cstdint>
#include <string>

#include <bond/core/bond.h>

#include "qor/rpc4/protocol.h"

namespace tessarin::test {

// One wire format a test can send messages in: a label, the protocol, and the Bond version that
// the Compact Binary writer is given.
struct Wire {
    const char* name;
    qor::rpc4::Protocol protocol;
    uint16_t version;  // Compact Binary only
};

inline const Wire kJson{"json", qor::rpc4::Protocol::simple_json, 0};
// JSON plus Compact Binary v1 and v2, so a test can loop over kWires and run each case on all
// three formats.
inline const Wire kWires[] = {
    kJson,
    {"cb1", qor::rpc4::Protocol::compact_binary, bond::v1},
    {"cb2", qor::rpc4::Protocol::compact_binary, bond::v2},
};

template <typename Message>
std::string encode(const Message& message, const Wire& wire) {
    bond::OutputBuffer output;
    if (wire.protocol == qor::rpc4::Protocol::simple_json) {
        bond::SimpleJsonWriter<bond::OutputBuffer> writer(output);
        bond::Serialize(message, writer);
    } else {
        // Marshal writes a protocol and version header in front of the payload, unlike the JSON
        // branch, which writes the bare message.
        bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, wire.version);
        bond::Marshal(message, writer);
    }
    return std::string(reinterpret_cast<const char*>(output.data()), output.size());
}

template <typename Message>
Message decode(const std::string& payload, const Wire& wire) {
    Message message;
    bond::InputBuffer input(payload.data(), uint32_t(payload.size()));
    if (wire.protocol == qor::rpc4::Protocol::simple_json) {
        bond::SimpleJsonReader<bond::InputBuffer> reader(input);
        bond::Deserialize(reader, message);
    } else {
        // Unmarshal reads the header that Marshal wrote, so wire.version is not needed here.
        bond::Unmarshal(input, message);
    }
    return message;
}

}  // namespace tessarin::test
