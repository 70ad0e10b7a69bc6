// Compact Binary writer: the primitive encodings. Which fields to write and in
// what order is decided by Serialize (compact_binary_serialize.h).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include <bond/core/detail/utf.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>

namespace bond {

static_assert(std::endian::native == std::endian::little,
              "the Compact Binary codec copies numbers in host byte order");

template <typename Buffer>
class CompactBinaryWriter {
 public:
  explicit CompactBinaryWriter(Buffer& output, uint16_t version = v1)
      : output_(output), version_(version) {
    if (version != v1 && version != v2) throw CoreException("Unsupported Compact Binary version");
  }

  Buffer& GetBuffer() { return output_; }
  uint16_t version() const { return version_; }

  template <uint16_t Id>
  void WriteFieldBegin(BondDataType type) {
    uint8_t* p = output_.Tail(3);
    output_.Commit(EncodeFieldHeader<Id>(type, p));
  }

  // For a field whose id is known only at run time, as in transcoding.
  void WriteFieldBegin(BondDataType type, uint16_t id) {
    uint8_t* p = output_.Tail(3);
    if (id <= 5) {
      p[0] = uint8_t((id << 5) | type);
      return output_.Commit(1);
    }
    p[0] = uint8_t(((id <= 0xFF ? 6 : 7) << 5) | type);
    p[1] = uint8_t(id);
    if (id <= 0xFF) return output_.Commit(2);
    p[2] = uint8_t(id >> 8);
    output_.Commit(3);
  }

  // A numeric field whole, header and value under one bounds test: numbers
  // are most of what records hold.
  template <uint16_t Id>
  void WriteVarintField(BondDataType type, uint64_t value) {
    uint8_t* p = output_.Tail(3 + 10);
    uint32_t header = EncodeFieldHeader<Id>(type, p);
    output_.Commit(header + EncodeVarint(value, p + header));
  }

  template <uint16_t Id>
  void WriteZigzagField(BondDataType type, int64_t value) {
    WriteVarintField<Id>(type, Zigzag(value));
  }

  // Bytes, floats and doubles: the value's own bytes, little-endian.
  template <uint16_t Id, typename Fixed>
  void WriteFixedField(BondDataType type, Fixed value) {
    uint8_t* p = output_.Tail(3 + sizeof value);
    uint32_t header = EncodeFieldHeader<Id>(type, p);
    std::memcpy(p + header, &value, sizeof value);
    output_.Commit(header + uint32_t(sizeof value));
  }

  void WriteStop(BondDataType stop) { output_.Write(uint8_t(stop)); }

  // v2 puts a byte length in front of every struct. The length is known only
  // once the struct is written, so one byte is set aside (enough for structs
  // under 128 bytes) and the body moved when the varint turns out longer.
  uint32_t BeginStruct() {
    if (version_ == v2) output_.Write(uint8_t(0));
    return output_.size();
  }

  void EndStruct(uint32_t body_start) {
    if (version_ != v2) return;
    uint32_t length = output_.size() - body_start;
    uint8_t prefix[5];
    uint32_t prefix_size = EncodeVarint(length, prefix);
    if (prefix_size > 1) {
      output_.Tail(prefix_size - 1);
      uint8_t* body = output_.data() + body_start;
      std::memmove(body + prefix_size - 1, body, length);
      output_.Commit(prefix_size - 1);
    }
    std::memcpy(output_.data() + body_start - 1, prefix, prefix_size);
  }

  void WriteContainerBegin(uint32_t count, BondDataType element) {
    if (version_ == v2 && count < 7) {
      output_.Write(uint8_t(((count + 1) << 5) | element));
    } else {
      output_.Write(uint8_t(element));
      WriteVarint(count);
    }
  }

  void WriteMapBegin(uint32_t count, BondDataType key, BondDataType value) {
    uint8_t* p = output_.Tail(2);
    p[0] = uint8_t(key);
    p[1] = uint8_t(value);
    output_.Commit(2);
    WriteVarint(count);
  }

  void WriteByte(uint8_t value) { output_.Write(value); }

  void WriteVarint(uint64_t value) {
    uint8_t* p = output_.Tail(10);
    output_.Commit(EncodeVarint(value, p));
  }

  void WriteZigzag(int64_t value) { WriteVarint(Zigzag(value)); }

  void WriteFloat(float value) { output_.Write(&value, sizeof value); }
  void WriteDouble(double value) { output_.Write(&value, sizeof value); }
  void WriteBytes(const void* data, uint32_t length) { output_.Write(data, length); }

  void WriteString(const std::string& value) {
    uint32_t length = CheckedCount(value.size());
    WriteVarint(length);
    output_.Write(value.data(), length);
  }

  void WriteWString(const std::wstring& value) {
    uint32_t units = CheckedCount(detail::utf16_length(value));
    WriteVarint(units);
    uint8_t* p = output_.Tail(units * 2);
    detail::to_utf16(value, [&](uint16_t unit) {
      std::memcpy(p, &unit, 2);
      p += 2;
    });
    output_.Commit(units * 2);
  }

  static uint32_t CheckedCount(uint64_t count) {
    if (count > 0x7FFFFFFF) throw CoreException("Container or string too large to serialize");
    return uint32_t(count);
  }

 private:
  // The id is known when the code is generated, so only one of the three
  // header forms is ever compiled in for a field.
  template <uint16_t Id>
  static uint32_t EncodeFieldHeader(BondDataType type, uint8_t* p) {
    if constexpr (Id <= 5) {
      p[0] = uint8_t((Id << 5) | type);
      return 1;
    } else if constexpr (Id <= 0xFF) {
      p[0] = uint8_t((6 << 5) | type);
      p[1] = uint8_t(Id);
      return 2;
    } else {
      p[0] = uint8_t((7 << 5) | type);
      p[1] = uint8_t(Id);
      p[2] = uint8_t(Id >> 8);
      return 3;
    }
  }

  static uint64_t Zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }

  static uint32_t EncodeVarint(uint64_t value, uint8_t* p) {
    uint32_t n = 0;
    while (value >= 0x80) {
      p[n++] = uint8_t(value) | 0x80;
      value >>= 7;
    }
    p[n++] = uint8_t(value);
    return n;
  }

  Buffer& output_;
  uint16_t version_;
};

}  // namespace bond
