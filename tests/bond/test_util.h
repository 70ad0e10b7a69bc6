// Byte-level helpers shared by the codec tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <bond/core/bond.h>

namespace bond_test {

using Bytes = std::vector<uint8_t>;

// Takes ints so that numbers and character literals can be mixed; each is cut to its low 8 bits,
// so 256 would become 0.
inline Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  // Parts are appended in the order given.
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

template <typename T>
Bytes encode(const T& object, uint16_t version = bond::v1) {
  auto data = bond::to_compact_binary(object, version);
  return Bytes(data.begin(), data.end());
}

template <typename T>
T decode(const Bytes& data, uint16_t version = bond::v1) {
  return bond::from_compact_binary<T>(data, version);
}

// Decodes into an existing object, to see what absent fields keep.
template <typename T>
void decode_into(const Bytes& data, T& object, uint16_t version = bond::v1) {
  // The Bytes are read through an InputBuffer by a Compact Binary reader of the given version.
  bond::Deserialize(bond::CompactBinaryReader<bond::InputBuffer>(bond::InputBuffer(data), version),
                    object);
}

}  // namespace bond_test
