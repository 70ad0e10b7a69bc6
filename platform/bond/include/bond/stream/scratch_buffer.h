// A growing byte buffer for an encoding that is copied out once finished,
// such as one stored record. Encodings up to the inline size never touch the
// heap, so a record costs one allocation: the blob of exactly its size that
// finally holds it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <bond/stream/output_buffer.h>

namespace bond {

class ScratchBuffer {
 public:
  ScratchBuffer() = default;
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  void Write(uint8_t byte) {
    if (size_ == capacity_) Grow(1);
    data_[size_++] = byte;
  }

  void Write(const void* data, uint32_t length) {
    if (length == 0) return;
    std::memcpy(Tail(length), data, length);
    size_ += length;
  }

  uint8_t* Tail(uint32_t length) {
    if (capacity_ - size_ < length) Grow(length);
    return data_ + size_;
  }
  void Commit(uint32_t length) { size_ += length; }

  // A copy of the bytes written, sized to fit.
  blob GetBuffer() const { return blob(data_, size_); }

  const uint8_t* data() const { return data_; }
  uint8_t* data() { return data_; }
  uint32_t size() const { return size_; }

 private:
  void Grow(uint32_t more) {
    capacity_ = detail::grown_capacity(size_, capacity_, more);
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
    std::memcpy(grown.get(), data_, size_);
    heap_ = std::move(grown);
    data_ = heap_.get();
  }

  uint8_t inline_[1024];
  std::unique_ptr<uint8_t[]> heap_;
  uint8_t* data_ = inline_;
  uint32_t size_ = 0;
  uint32_t capacity_ = sizeof inline_;
};

}  // namespace bond
