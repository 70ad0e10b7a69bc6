// The handlers of generated service descriptors: decode the request in the
// caller's protocol, call the operation's library form, encode the reply the
// same way. Generated code instantiates one per operation, e.g.
//
//   &dispatch<Project_Service, CountRequest, CountReply, &Project_Service::count>
//
// Failures follow the Handler contract: anything the decoder throws becomes
// BadRequest with the decoder's message; what the operation throws passes
// through untouched, for the registry to report.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <bond/core/bond.h>

#include "qor/rpc4/errors.h"
#include "qor/rpc4/peer_info.h"
#include "qor/rpc4/protocol.h"

namespace qor::rpc4 {

template <typename Message>
Message decode_request(std::string_view payload, Protocol protocol) {
    Message message;
    try {
        bond::InputBuffer input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
        if (protocol == Protocol::compact_binary) {
            bond::Unmarshal(input, message);
        } else {
            bond::SimpleJsonReader<bond::InputBuffer> reader(input);
            bond::Deserialize(reader, message);
        }
    } catch (const std::exception& e) {
        throw BadRequest(e.what());
    }
    return message;
}

// A Compact Binary reply is marshalled with the version of the request it
// answers, so that an old client reads what it wrote.
template <typename Message>
std::string encode_reply(const Message& reply, Protocol protocol, std::string_view request_payload) {
    bond::OutputBuffer output;
    if (protocol == Protocol::compact_binary) {
        bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, marshalled_version(request_payload));
        bond::Marshal(reply, writer);
    } else {
        bond::SimpleJsonWriter<bond::OutputBuffer> writer(output);
        bond::Serialize(reply, writer);
    }
    return std::string(reinterpret_cast<const char*>(output.data()), output.size());
}

template <typename Service, typename Request, typename Reply,
          void (Service::*LibraryForm)(Request, Reply&, const PeerInfo&)>
std::string dispatch(void* service, std::string_view payload, Protocol protocol, const PeerInfo& peer) {
    Request request = decode_request<Request>(payload, protocol);
    Reply reply;
    (static_cast<Service*>(service)->*LibraryForm)(std::move(request), reply, peer);
    return encode_reply(reply, protocol, payload);
}

// A method without result: the caller gets an empty reply once it has run.
template <typename Service, typename Request, void (Service::*LibraryForm)(Request, const PeerInfo&)>
std::string dispatch_event(void* service, std::string_view payload, Protocol protocol, const PeerInfo& peer) {
    Request request = decode_request<Request>(payload, protocol);
    (static_cast<Service*>(service)->*LibraryForm)(std::move(request), peer);
    return {};
}

// A method without parameter ignores the payload, except that a Compact
// Binary caller still sends the 4-byte header that chooses the reply's version.
template <typename Service, typename Reply, void (Service::*LibraryForm)(Reply&, const PeerInfo&)>
std::string dispatch_without_request(void* service, std::string_view payload, Protocol protocol,
                                     const PeerInfo& peer) {
    if (protocol == Protocol::compact_binary) marshalled_version(payload);
    Reply reply;
    (static_cast<Service*>(service)->*LibraryForm)(reply, peer);
    return encode_reply(reply, protocol, payload);
}

template <typename Service, void (Service::*LibraryForm)(const PeerInfo&)>
std::string dispatch_signal(void* service, std::string_view, Protocol, const PeerInfo& peer) {
    (static_cast<Service*>(service)->*LibraryForm)(peer);
    return {};
}

}  // namespace qor::rpc4
