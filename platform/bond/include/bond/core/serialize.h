// The entry points: Serialize, Deserialize, Marshal, Unmarshal.
#pragma once

#include <cstdint>

#include <bond/core/bonded.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>
#include <bond/protocol/compact_binary_deserialize.h>
#include <bond/protocol/compact_binary_reader.h>
#include <bond/protocol/compact_binary_serialize.h>
#include <bond/protocol/compact_binary_writer.h>
#include <bond/protocol/simple_json_deserialize.h>
#include <bond/protocol/simple_json_reader.h>
#include <bond/protocol/simple_json_serialize.h>
#include <bond/protocol/simple_json_transcode.h>
#include <bond/protocol/simple_json_writer.h>
#include <bond/stream/input_buffer.h>

namespace bond {

template <BondStruct T, typename Buffer>
void Serialize(const T& object, CompactBinaryWriter<Buffer>& writer) {
  detail::cb_write_struct(writer, object);
}

template <BondStruct T, typename Buffer>
void Serialize(const T& object, SimpleJsonWriter<Buffer>& writer) {
  detail::json_write_value(writer, object);
}

template <typename Buffer, BondStruct T>
void Deserialize(CompactBinaryReader<Buffer>& reader, T& object) {
  detail::cb_read_struct(reader, object, 0);
}

template <typename Buffer, BondStruct T>
void Deserialize(CompactBinaryReader<Buffer>&& reader, T& object) {
  Deserialize(reader, object);
}

// The whole text must be one JSON object; anything after it is an error.
template <typename Buffer, BondStruct T>
void Deserialize(SimpleJsonReader<Buffer>& reader, T& object) {
  detail::json_read_value(reader, object, 0);
  reader.ExpectEnd();
}

template <typename Buffer, BondStruct T>
void Deserialize(SimpleJsonReader<Buffer>&& reader, T& object) {
  Deserialize(reader, object);
}

// Writes the 4-byte header (protocol magic and version, each uint16
// little-endian), then the object.
template <BondStruct T, typename Buffer>
void Marshal(const T& object, CompactBinaryWriter<Buffer>& writer) {
  const uint8_t header[4] = {uint8_t(COMPACT_PROTOCOL & 0xFF), uint8_t(COMPACT_PROTOCOL >> 8),
                             uint8_t(writer.version()), 0};
  writer.WriteBytes(header, 4);
  Serialize(object, writer);
}

namespace detail {
// Reads a marshalling header and returns the Compact Binary version it names.
inline uint16_t read_marshal_header(InputBuffer& input) {
  const uint8_t* header = input.Take(4);
  uint16_t protocol = uint16_t(header[0] | (header[1] << 8));
  uint16_t version = uint16_t(header[2] | (header[3] << 8));
  if (protocol != COMPACT_PROTOCOL || (version != v1 && version != v2))
    throw CoreException("Unmarshaling failed: unsupported protocol");
  return version;
}
}  // namespace detail

template <BondStruct T>
void Unmarshal(InputBuffer input, T& object) {
  uint16_t version = detail::read_marshal_header(input);
  CompactBinaryReader<InputBuffer> reader(input, version);
  Deserialize(reader, object);
}

template <BondStruct T>
void Unmarshal(const blob& data, T& object) {
  Unmarshal(InputBuffer(data), object);
}

// Keeps the payload undecoded; it is checked only when deserialised.
template <typename T>
void Unmarshal(InputBuffer input, bonded<T>& object) {
  uint16_t version = detail::read_marshal_header(input);
  uint32_t start = input.position();
  input.Skip(input.remaining());
  object = bonded<T>(input.Slice(start), version);
}

template <typename T>
void Unmarshal(const blob& data, bonded<T>& object) {
  Unmarshal(InputBuffer(data), object);
}

}  // namespace bond
