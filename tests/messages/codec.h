// Encode and decode helpers over the three protocols the service speaks, so
// that tests compare plain byte vectors and values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <bond/core/bond.h>

namespace messages_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const bond::blob& data) { return Bytes(data.begin(), data.end()); }

template <typename T>
Bytes EncodeCompact(const T& value, uint16_t version = bond::v1) {
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, version);
  bond::Serialize(value, writer);
  return ToBytes(output.GetBuffer());
}

// Reads into `target`, so that a test can see which fields a decode leaves
// untouched.
template <typename T>
void DecodeCompactInto(const Bytes& bytes, T& target, uint16_t version = bond::v1) {
  bond::InputBuffer input(bond::blob(bytes.data(), static_cast<uint32_t>(bytes.size())));
  bond::CompactBinaryReader<bond::InputBuffer> reader(input, version);
  bond::Deserialize(reader, target);
}

template <typename T>
T DecodeCompact(const Bytes& bytes, uint16_t version = bond::v1) {
  T value;
  DecodeCompactInto(bytes, value, version);
  return value;
}

template <typename T>
std::string EncodeJson(const T& value) {
  bond::OutputBuffer output;
  bond::SimpleJsonWriter<bond::OutputBuffer> writer(output);
  bond::Serialize(value, writer);
  const bond::blob text = output.GetBuffer();
  return std::string(text.content(), text.size());
}

template <typename T>
T DecodeJson(const std::string& text) {
  bond::InputBuffer input(bond::blob(text.data(), static_cast<uint32_t>(text.size())));
  bond::SimpleJsonReader<bond::InputBuffer> reader(input);
  T value;
  bond::Deserialize(reader, value);
  return value;
}

// Concatenates byte fragments, so that expected encodings read field by field.
inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace messages_test
