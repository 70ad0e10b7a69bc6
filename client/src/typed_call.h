// Calls with the generated message types, in any of the server's encodings:
// the request is encoded here and the reply decoded into its type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <bond/core/bond.h>

#include "rpc_client.h"

namespace feactl {

enum class Encoding { json, compact_binary_v1, compact_binary_v2 };

inline const char* content_type_of(Encoding encoding) {
  return encoding == Encoding::json ? "application/json" : "application/x-bond-compact-binary";
}

template <typename Message>
std::string encode(const Message& message, Encoding encoding) {
  bond::OutputBuffer output;
  if (encoding == Encoding::json) {
    bond::SimpleJsonWriter<bond::OutputBuffer> writer(output);
    bond::Serialize(message, writer);
  } else {
    bond::CompactBinaryWriter<bond::OutputBuffer> writer(
        output, encoding == Encoding::compact_binary_v1 ? bond::v1 : bond::v2);
    bond::Marshal(message, writer);
  }
  return std::string(reinterpret_cast<const char*>(output.data()), output.size());
}

// Throws the decoder's bond::Exception for bytes that are not a Message.
template <typename Message>
Message decode(std::string_view bytes, Encoding encoding) {
  Message message;
  bond::InputBuffer input(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (encoding == Encoding::json) {
    bond::SimpleJsonReader<bond::InputBuffer> reader(input);
    bond::Deserialize(reader, message);
  } else {
    bond::Unmarshal(input, message);
  }
  return message;
}

template <typename Reply, typename Request>
Reply call(RpcClient& client, const std::string& instance_id, const std::string& operation,
           const Request& request, Encoding encoding = Encoding::json) {
  const std::string reply =
      client.call(instance_id, operation, content_type_of(encoding), encode(request, encoding));
  return decode<Reply>(reply, encoding);
}

}  // namespace feactl
