// Compact Binary reader: the primitive decodings, with every count checked
// against the bytes left before anything is allocated for it. A count is
// checked at the smallest encoding its elements can have, so that it can never
// promise more elements than the input still holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <bond/core/detail/utf.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>

namespace bond {

template <typename Buffer>
class CompactBinaryReader {
 public:
  explicit CompactBinaryReader(const Buffer& input, uint16_t version = v1)
      : input_(input), version_(version) {
    if (version != v1 && version != v2) throw CoreException("Unsupported Compact Binary version");
  }

  Buffer& GetBuffer() { return input_; }
  uint16_t version() const { return version_; }

  void ReadFieldBegin(BondDataType& type, uint16_t& id) {
    uint8_t header = input_.ReadByte();
    type = CheckedType(header & 0x1F);
    id = header >> 5;
    if (id < 6) [[likely]] return;
    if (id == 6) {
      id = input_.ReadByte();
    } else if (id == 7) {
      const uint8_t* p = input_.Take(2);
      id = uint16_t(p[0] | (p[1] << 8));
    }
  }

  // A struct's v2 length prefix. The fields are read one by one anyway, so
  // the length only has to fit in what is left.
  void ReadStructBegin() {
    if (version_ == v2) CheckCount(ReadVarint32(), 1);
  }

  void ReadContainerBegin(uint32_t& count, BondDataType& element) {
    uint8_t byte = input_.ReadByte();
    if (version_ == v2 && (byte >> 5) != 0) {
      element = CheckedType(byte & 0x1F);
      count = (byte >> 5) - 1u;
      return;
    }
    element = CheckedType(byte);
    count = ReadVarint32();
    CheckCount(count, MinEncodedSize(element));
  }

  void ReadMapBegin(uint32_t& count, BondDataType& key, BondDataType& value) {
    key = CheckedType(input_.ReadByte());
    value = CheckedType(input_.ReadByte());
    count = ReadVarint32();
    CheckCount(count, MinEncodedSize(key) + MinEncodedSize(value));
  }

  // The fewest bytes a value of this type takes in this version: a number
  // its fixed width or a one-byte varint, a string its length, a struct its
  // BT_STOP (or, skipped in v2, a zero length), a list its type byte and
  // count (in v2 one byte up to six elements), a map both type bytes and
  // its count.
  uint32_t MinEncodedSize(BondDataType type) const {
    switch (type) {
      case BT_FLOAT: return 4;
      case BT_DOUBLE: return 8;
      case BT_LIST:
      case BT_SET: return version_ == v2 ? 1 : 2;
      case BT_MAP: return 3;
      default: return 1;
    }
  }

  uint8_t ReadByte() { return input_.ReadByte(); }
  uint16_t ReadVarint16() { return uint16_t(ReadVarint<3, 0xFFFF>()); }
  uint32_t ReadVarint32() { return uint32_t(ReadVarint<5, 0xFFFFFFFFu>()); }
  uint64_t ReadVarint64() { return ReadVarint<10, UINT64_MAX>(); }

  template <typename Signed>
  Signed ReadZigzag() {
    uint64_t raw;
    if constexpr (sizeof(Signed) == 2) raw = ReadVarint16();
    else if constexpr (sizeof(Signed) == 4) raw = ReadVarint32();
    else raw = ReadVarint64();
    return Signed(int64_t((raw >> 1) ^ (~(raw & 1) + 1)));
  }

  float ReadFloat() { float v; std::memcpy(&v, input_.Take(sizeof v), sizeof v); return v; }
  double ReadDouble() { double v; std::memcpy(&v, input_.Take(sizeof v), sizeof v); return v; }

  void ReadString(std::string& value) {
    uint32_t length = ReadVarint32();
    const uint8_t* p = input_.Take(length);
    value.assign(reinterpret_cast<const char*>(p), length);
  }

  void ReadWString(std::wstring& value) {
    uint32_t units = ReadVarint32();
    CheckCount(units, 2);
    const uint8_t* p = input_.Take(units * 2);
    value.clear();
    value.reserve(units);
    uint16_t chunk[256];
    while (units > 0) {
      uint32_t n = units < 256 ? units : 256;
      // A surrogate pair split across two chunks must stay one code point.
      if (n == 256 && (p[2 * 255 + 1] & 0xFC) == 0xD8) --n;
      std::memcpy(chunk, p, n * 2);
      detail::append_utf16(chunk, n, value);
      p += n * 2;
      units -= n;
    }
  }

  void SkipString() { input_.Skip(ReadVarint32()); }
  void SkipWString() {
    uint32_t units = ReadVarint32();
    CheckCount(units, 2);
    input_.Skip(units * 2);
  }

  // A container of `count` elements of at least `min_size` bytes each must
  // fit in what is left; checked before any allocation.
  void CheckCount(uint64_t count, uint32_t min_size) {
    if (count * min_size > input_.remaining()) input_.Fail(count * min_size);
  }

 private:
  // Most varints on the wire (small numbers, lengths, counts) are one byte,
  // and one byte can never exceed a type's range: that case stays inline.
  template <int MaxBytes, uint64_t MaxValue>
  uint64_t ReadVarint() {
    if (input_.remaining() != 0) [[likely]] {
      uint8_t first = *input_.current();
      if (!(first & 0x80)) {
        input_.Skip(1);
        return first;
      }
    }
    return ReadLongVarint(MaxBytes, MaxValue);
  }

  [[gnu::noinline]] uint64_t ReadLongVarint(int max_bytes, uint64_t max_value) {
    uint64_t value = 0;
    for (int i = 0; i < max_bytes; ++i) {
      uint8_t byte = input_.ReadByte();
      value |= uint64_t(byte & 0x7F) << (7 * i);
      if (!(byte & 0x80)) {
        bool overflow = (i == 9 && byte > 1) || value > max_value;
        if (overflow) throw CoreException("Varint value out of range for its type");
        return value;
      }
    }
    throw CoreException("Varint longer than its type allows");
  }

  static BondDataType CheckedType(uint8_t type) {
    if (type > BT_WSTRING) [[unlikely]] FailType(type);
    return BondDataType(type);
  }

  // Kept out of line so that the checks above stay small enough to inline.
  [[noreturn, gnu::noinline, gnu::cold]] static void FailType(uint8_t type) {
    throw CoreException("Invalid Bond data type " + std::to_string(type));
  }

  Buffer input_;
  uint16_t version_;
};

}  // namespace bond
