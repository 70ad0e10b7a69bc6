// One-call conversions for the common cases: a stored record is Compact Binary
// v1 without header, a web request or reply is Simple JSON.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <bond/core/serialize.h>
#include <bond/stream/input_buffer.h>
#include <bond/stream/output_buffer.h>
#include <bond/stream/scratch_buffer.h>

namespace bond {

// The blob is exactly the record's size: stored records are kept by the
// thousand, and a blob sharing a larger write buffer would keep all of it.
template <BondStruct T>
blob to_compact_binary(const T& object, uint16_t version = v1) {
  ScratchBuffer output;
  CompactBinaryWriter<ScratchBuffer> writer(output, version);
  Serialize(object, writer);
  return output.GetBuffer();
}

// Decodes into an object that already has its place, such as an element of a
// reply, without a temporary; fields the bytes do not carry keep their values.
template <BondStruct T>
void read_compact_binary(std::span<const uint8_t> bytes, T& object, uint16_t version = v1) {
  Deserialize(CompactBinaryReader<InputBuffer>(InputBuffer(bytes), version), object);
}

// Decodes into a fresh object, so a failure leaves nothing half-read behind.
template <BondStruct T>
T from_compact_binary(std::span<const uint8_t> bytes, uint16_t version = v1) {
  T object{};
  read_compact_binary(bytes, object, version);
  return object;
}

template <BondStruct T>
std::string to_json(const T& object) {
  OutputBuffer output(1024);
  SimpleJsonWriter<OutputBuffer> writer(output);
  Serialize(object, writer);
  return std::string(reinterpret_cast<const char*>(output.data()), output.size());
}

template <BondStruct T>
T from_json(std::string_view text) {
  T object{};
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Deserialize(SimpleJsonReader<InputBuffer>(InputBuffer(bytes)), object);
  return object;
}

}  // namespace bond
