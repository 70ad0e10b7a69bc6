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
      : data_(static_cast<const uint8_t*>(data)), cursor_(data_), end_(data_ + length) {}
  explicit InputBuffer(std::span<const uint8_t> bytes)
      : InputBuffer(bytes.data(), CheckedLength(bytes.size())) {}
  // Implicit, as programs build readers straight from the blob a writer's
  // buffer handed out.
  InputBuffer(const blob& bytes)
      : owner_(bytes), data_(bytes.data()), cursor_(data_), end_(data_ + bytes.size()) {}

  // Reads go through a cursor rather than an index: nearly every value is
  // read a byte at a time, and the index form added a load and an add to the
  // chain that each read waits on.
  uint8_t ReadByte() {
    if (cursor_ == end_) [[unlikely]] Fail(1);
    return *cursor_++;
  }

  void Read(void* out, uint32_t count) {
    std::memcpy(out, Take(count), count);
  }

  // Returns the next `count` bytes and moves past them.
  const uint8_t* Take(uint32_t count) {
    if (count > remaining()) [[unlikely]] Fail(count);
    const uint8_t* at = cursor_;
    cursor_ += count;
    return at;
  }

  void Skip(uint32_t count) { Take(count); }

  uint32_t position() const { return uint32_t(cursor_ - data_); }
  uint32_t length() const { return uint32_t(end_ - data_); }
  uint32_t remaining() const { return uint32_t(end_ - cursor_); }
  const uint8_t* current() const { return cursor_; }
  const uint8_t* data() const { return data_; }
  bool AtEnd() const { return cursor_ == end_; }

  // The bytes in [from, position()), shared with the source blob if there is
  // one, copied otherwise.
  blob Slice(uint32_t from) const {
    if (owner_.data() == data_ && data_ != nullptr) return owner_.range(from, position() - from);
    return blob(data_ + from, position() - from);
  }

  // Out of line and cold: the bounds tests on the hot paths stay a compare
  // and a branch.
  [[noreturn, gnu::noinline, gnu::cold]] void Fail(uint64_t requested) const {
    throw StreamException("Read out of bounds: " + std::to_string(requested) +
                          " bytes requested at offset " + std::to_string(position()) +
                          ", buffer length " + std::to_string(length()));
  }

 private:
  static uint32_t CheckedLength(size_t length) {
    if (length > UINT32_MAX) throw StreamException("Input larger than 4 GiB");
    return uint32_t(length);
  }

  blob owner_;
  const uint8_t* data_ = nullptr;
  const uint8_t* cursor_ = nullptr;
  const uint8_t* end_ = nullptr;
};

}  // namespace bond
