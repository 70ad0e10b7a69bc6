#pragma once

#include <cstdint>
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
    template <typename T>
    std::span<const uint8_t> encode(const T& record) {
        buffer_.Clear();
        bond::CompactBinaryWriter<bond::ScratchBuffer> writer(buffer_, bond::v1);
        bond::Serialize(record, writer);
        return buffer_.span();
    }

private:
    bond::ScratchBuffer buffer_;
};

}  // namespace tessarin::model::fea
