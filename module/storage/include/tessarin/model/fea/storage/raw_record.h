// The `raw` columns hold whole objects as Compact Binary v1 without a
// marshalling header; the table a record comes from says its type. They are
// written through RecordBuffer.
#pragma once

#include <cstdint>
#include <span>

#include <bond/ext/bytes.h>

namespace tessarin::model::fea {

template <typename T>
T from_raw(std::span<const uint8_t> raw) {
    return bond::from_compact_binary<T>(raw);
}

}  // namespace tessarin::model::fea
