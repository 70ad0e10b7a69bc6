// A read cursor over bytes that someone else owns (or a blob it keeps alive).
// Every read is checked against the end, so truncated or hostile input fails
// with StreamException instead of reading past the buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <bond/core/blob.h>
#include <bond/core/exception.h>

namespace bond {

class InputBuffer {
 public:
  InputBuffer() = default;
  InputBuffer(const void* data, uint32_t length)
      : data_(static_cast<const uint8_t*>(data)), length_(length) {}
  explicit InputBuffer(std::span<const uint8_t> bytes)
      : InputBuffer(bytes.data(), CheckedLength(bytes.size())) {}
  explicit InputBuffer(const blob& bytes)
      : owner_(bytes), data_(bytes.data()), length_(bytes.size()) {}

  uint8_t ReadByte() {
    if (position_ == length_) [[unlikely]] Fail(1);
    return data_[position_++];
  }

  void Read(void* out, uint32_t count) {
    std::memcpy(out, Take(count), count);
  }

  // Returns the next `count` bytes and moves past them.
  const uint8_t* Take(uint32_t count) {
    if (count > length_ - position_) [[unlikely]] Fail(count);
    const uint8_t* at = data_ + position_;
    position_ += count;
    return at;
  }

  void Skip(uint32_t count) { Take(count); }

  uint32_t position() const { return position_; }
  uint32_t length() const { return length_; }
  uint32_t remaining() const { return length_ - position_; }
  const uint8_t* current() const { return data_ + position_; }
  const uint8_t* data() const { return data_; }
  bool AtEnd() const { return position_ == length_; }

  // The bytes in [from, position()), shared with the source blob if there is
  // one, copied otherwise.
  blob Slice(uint32_t from) const {
    if (owner_.data() == data_ && data_ != nullptr) return owner_.range(from, position_ - from);
    return blob(data_ + from, position_ - from);
  }

  // Out of line and cold: the bounds tests on the hot paths stay a compare
  // and a branch.
  [[noreturn, gnu::noinline, gnu::cold]] void Fail(uint64_t requested) const {
    throw StreamException("Read out of bounds: " + std::to_string(requested) +
                          " bytes requested at offset " + std::to_string(position_) +
                          ", buffer length " + std::to_string(length_));
  }

 private:
  static uint32_t CheckedLength(size_t length) {
    if (length > UINT32_MAX) throw StreamException("Input larger than 4 GiB");
    return uint32_t(length);
  }

  blob owner_;
  const uint8_t* data_ = nullptr;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
};

}  // namespace bond
