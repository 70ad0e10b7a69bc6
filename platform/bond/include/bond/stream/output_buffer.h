// A contiguous, growing byte buffer that writers append to, whose bytes can be
// handed out without a copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <bond/core/blob.h>
#include <bond/stream/growing_buffer.h>

namespace bond {

class OutputBuffer : public detail::GrowingBuffer<OutputBuffer> {
 public:
  explicit OutputBuffer(uint32_t reserve = 4096) : OutputBuffer(Allocate(reserve ? reserve : 64)) {}

  // The bytes written so far. They share storage with the buffer; later
  // writes only ever append beyond them or move to new storage.
  blob GetBuffer() const { return blob(storage_, size()); }

 private:
  friend class detail::GrowingBuffer<OutputBuffer>;

  struct Storage {
    std::shared_ptr<uint8_t[]> bytes;
    uint32_t capacity;
  };

  static Storage Allocate(uint32_t capacity) {
    return {std::make_shared_for_overwrite<uint8_t[]>(capacity), capacity};
  }

  explicit OutputBuffer(Storage storage)
      : GrowingBuffer(storage.bytes.get(), storage.capacity), storage_(std::move(storage.bytes)) {}

  uint8_t* Reallocate(uint32_t capacity) {
    auto grown = std::make_shared_for_overwrite<uint8_t[]>(capacity);
    std::memcpy(grown.get(), storage_.get(), size());
    storage_ = std::move(grown);
    return storage_.get();
  }

  std::shared_ptr<uint8_t[]> storage_;
};

}  // namespace bond
