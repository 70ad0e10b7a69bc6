// An immutable run of bytes that shares its storage: copying a blob, or
// taking a range of it, never copies the bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include <bond/core/exception.h>

namespace bond {

class blob {
 public:
  blob() = default;

  // Copies the bytes, so the blob never points at memory it does not own.
  blob(const void* content, uint32_t length) {
    if (length == 0) return;
    // Bytes and share count in one allocation: a blob is made per stored
    // record, and a second allocation would cost more than the copy.
    auto storage = std::make_shared_for_overwrite<uint8_t[]>(length);
    std::memcpy(storage.get(), content, length);
    storage_ = std::move(storage);
    length_ = length;
  }

  blob(std::shared_ptr<const uint8_t[]> storage, uint32_t length)
      : storage_(std::move(storage)), length_(length) {}

  blob(std::shared_ptr<const uint8_t[]> storage, uint32_t offset, uint32_t length)
      : storage_(std::move(storage)), offset_(offset), length_(length) {}

  const uint8_t* data() const { return storage_ ? storage_.get() + offset_ : nullptr; }
  const char* content() const { return reinterpret_cast<const char*>(data()); }
  uint32_t size() const { return length_; }
  uint32_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + length_; }
  std::span<const uint8_t> span() const { return {data(), length_}; }

  blob range(uint32_t offset, uint32_t length) const {
    if (offset > length_ || length > length_ - offset)
      throw CoreException("blob range out of bounds");
    return blob(storage_, offset_ + offset, length);
  }

  blob range(uint32_t offset) const { return range(offset, length_ - std::min(offset, length_)); }

  friend bool operator==(const blob& a, const blob& b) {
    return a.length_ == b.length_ &&
           (a.length_ == 0 || std::memcmp(a.data(), b.data(), a.length_) == 0);
  }

 private:
  std::shared_ptr<const uint8_t[]> storage_;
  uint32_t offset_ = 0;
  uint32_t length_ = 0;
};

}  // namespace bond
