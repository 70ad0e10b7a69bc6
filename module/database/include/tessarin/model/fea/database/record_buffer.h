#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include <bond/ext/bytes.h>

namespace tessarin::model::fea {

// The output buffer for the `raw` column of one table while a request writes
// its rows: each record is encoded over the previous one, so a million rows
// cost no allocation each. The bytes are those of bond::to_compact_binary
// (Compact Binary v1, no header); they stay valid until the next encode,
// which is long enough to be bound and stepped.
class RecordBuffer {
public:
    RecordBuffer() = default;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;

    template <typename T>
    std::span<const uint8_t> encode(const T& record) {
        size_ = 0;
        bond::CompactBinaryWriter<RecordBuffer> writer(*this, bond::v1);
        bond::Serialize(record, writer);
        return {data_.get(), size_};
    }

    // What the Compact Binary writer appends through.
    void Write(uint8_t byte) {
        if (size_ == capacity_) Grow(1);
        data_[size_++] = byte;
    }
    void Write(const void* bytes, uint32_t length) {
        if (length == 0) return;
        std::memcpy(Tail(length), bytes, length);
        size_ += length;
    }
    uint8_t* Tail(uint32_t length) {
        if (capacity_ - size_ < length) Grow(length);
        return data_.get() + size_;
    }
    void Commit(uint32_t length) { size_ += length; }
    uint8_t* data() { return data_.get(); }
    const uint8_t* data() const { return data_.get(); }
    uint32_t size() const { return size_; }

private:
    void Grow(uint32_t more) {
        uint64_t wanted = uint64_t(size_) + more;
        if (wanted > UINT32_MAX) throw bond::StreamException("Output buffer exceeds 4 GiB");
        uint64_t capacity = capacity_ ? uint64_t(capacity_) * 2 : 256;
        while (capacity < wanted) capacity *= 2;
        if (capacity > UINT32_MAX) capacity = UINT32_MAX;
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = uint32_t(capacity);
    }

    std::unique_ptr<uint8_t[]> data_;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace tessarin::model::fea
