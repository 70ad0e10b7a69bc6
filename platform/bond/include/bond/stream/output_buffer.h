// A contiguous, growing byte buffer that writers append to.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include <bond/core/blob.h>
#include <bond/core/exception.h>

namespace bond {

namespace detail {
// Doubling keeps appends amortised constant; a buffer never passes 4 GiB
// because sizes and offsets on the wire are 32-bit.
inline uint32_t grown_capacity(uint32_t size, uint32_t capacity, uint32_t more) {
  uint64_t wanted = uint64_t(size) + more;
  if (wanted > UINT32_MAX) throw StreamException("Output buffer exceeds 4 GiB");
  uint64_t grown = uint64_t(capacity) * 2;
  while (grown < wanted) grown *= 2;
  return grown > UINT32_MAX ? UINT32_MAX : uint32_t(grown);
}
}  // namespace detail

class OutputBuffer {
 public:
  explicit OutputBuffer(uint32_t reserve = 4096) : capacity_(reserve ? reserve : 64) {
    storage_ = std::make_shared_for_overwrite<uint8_t[]>(capacity_);
  }

  void Write(uint8_t byte) {
    if (size_ == capacity_) Grow(1);
    storage_[size_++] = byte;
  }

  void Write(const void* data, uint32_t length) {
    if (length == 0) return;
    std::memcpy(Tail(length), data, length);
    size_ += length;
  }

  // Room for `length` more bytes at the end; Commit tells how many were used.
  // Lets hot paths (varints) write without a bounds test per byte.
  uint8_t* Tail(uint32_t length) {
    if (capacity_ - size_ < length) Grow(length);
    return storage_.get() + size_;
  }
  void Commit(uint32_t length) { size_ += length; }

  // The bytes written so far. They share storage with the buffer; later
  // writes only ever append beyond them or move to new storage.
  blob GetBuffer() const { return blob(storage_, size_); }

  const uint8_t* data() const { return storage_.get(); }
  uint8_t* data() { return storage_.get(); }
  uint32_t size() const { return size_; }
  std::span<const uint8_t> span() const { return {data(), size_}; }

 private:
  void Grow(uint32_t more) {
    capacity_ = detail::grown_capacity(size_, capacity_, more);
    auto grown = std::make_shared_for_overwrite<uint8_t[]>(capacity_);
    std::memcpy(grown.get(), storage_.get(), size_);
    storage_ = std::move(grown);
  }

  std::shared_ptr<uint8_t[]> storage_;
  uint32_t size_ = 0;
  uint32_t capacity_;
};

}  // namespace bond
