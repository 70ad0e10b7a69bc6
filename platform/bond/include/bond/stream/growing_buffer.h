// The append core shared by the byte buffers that writers fill: the bounds
// test, the Tail/Commit pair and the growth policy live here once, and each
// buffer only says where its bytes are kept (shared storage that outlives it,
// inline storage with a heap fallback).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include <bond/core/exception.h>

namespace bond::detail {

// Doubling keeps appends amortised constant; a buffer never passes 4 GiB
// because sizes and offsets on the wire are 32-bit.
inline uint32_t grown_capacity(uint32_t size, uint32_t capacity, uint32_t more) {
  uint64_t wanted = uint64_t(size) + more;
  if (wanted > UINT32_MAX) throw StreamException("Output buffer exceeds 4 GiB");
  uint64_t grown = uint64_t(capacity) * 2;
  while (grown < wanted) grown *= 2;
  return grown > UINT32_MAX ? UINT32_MAX : uint32_t(grown);
}

// `Storage` derives from GrowingBuffer<Storage> and provides
//   uint8_t* Reallocate(uint32_t capacity)
// which moves the first size() bytes to storage of at least `capacity` bytes
// and returns where they now are.
template <typename Storage>
class GrowingBuffer {
 public:
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;

  void Write(uint8_t byte) {
    if (size_ == capacity_) [[unlikely]] Grow(1);
    data_[size_++] = byte;
  }

  void Write(const void* data, uint32_t length) {
    if (length == 0) return;
    std::memcpy(Tail(length), data, length);
    size_ += length;
  }

  // Room for `length` more bytes at the end; Commit tells how many were used.
  // Lets hot paths (varints) write without a bounds test per byte.
  uint8_t* Tail(uint32_t length) {
    if (capacity_ - size_ < length) [[unlikely]] Grow(length);
    return data_ + size_;
  }
  void Commit(uint32_t length) { size_ += length; }

  const uint8_t* data() const { return data_; }
  uint8_t* data() { return data_; }
  uint32_t size() const { return size_; }
  std::span<const uint8_t> span() const { return {data_, size_}; }

 protected:
  GrowingBuffer(uint8_t* data, uint32_t capacity) : data_(data), capacity_(capacity) {}
  ~GrowingBuffer() = default;

  // Forgets the bytes written but keeps the room they took.
  void Truncate() { size_ = 0; }

 private:
  [[gnu::noinline]] void Grow(uint32_t more) {
    uint32_t capacity = grown_capacity(size_, capacity_, more);
    data_ = static_cast<Storage*>(this)->Reallocate(capacity);
    capacity_ = capacity;
  }

  uint8_t* data_;
  uint32_t size_ = 0;
  uint32_t capacity_;
};

}  // namespace bond::detail
