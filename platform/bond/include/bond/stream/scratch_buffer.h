// A growing byte buffer for an encoding that is copied out once finished,
// such as one stored record. Encodings up to the inline size never touch the
// heap, so a record costs one allocation: the blob of exactly its size that
// finally holds it. Clear lets one buffer serve record after record, keeping
// whatever room it has grown to.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <bond/core/blob.h>
#include <bond/stream/growing_buffer.h>

namespace bond {

class ScratchBuffer : public detail::GrowingBuffer<ScratchBuffer> {
 public:
  ScratchBuffer() : GrowingBuffer(inline_, sizeof inline_) {}

  void Clear() { Truncate(); }

  // A copy of the bytes written, sized to fit.
  blob GetBuffer() const { return blob(data(), size()); }

 private:
  friend class detail::GrowingBuffer<ScratchBuffer>;

  uint8_t* Reallocate(uint32_t capacity) {
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    std::memcpy(grown.get(), data(), size());
    heap_ = std::move(grown);
    return heap_.get();
  }

  uint8_t inline_[1024];
  std::unique_ptr<uint8_t[]> heap_;
};

}  // namespace bond
