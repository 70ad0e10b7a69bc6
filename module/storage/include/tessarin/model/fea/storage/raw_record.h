// The `raw` columns hold whole objects as Compact Binary v1 without a
// marshalling header; the table a record comes from says its type.
#pragma once

#include <cstdint>
#include <span>

#include <Poco/Data/LOB.h>
#include <bond/ext/bytes.h>

#include "tessarin/model/fea/storage/record_buffer.h"

namespace tessarin::model::fea {

// For statements still run through the connector: the bytes come from the
// one encoder every stored record goes through, copied into its BLOB type.
template <typename T>
Poco::Data::BLOB to_raw(const T& object) {
    RecordBuffer buffer;
    const std::span<const uint8_t> bytes = buffer.encode(object);
    return Poco::Data::BLOB(bytes.data(), bytes.size());
}

template <typename T>
T from_raw(std::span<const uint8_t> raw) {
    return bond::from_compact_binary<T>(raw);
}

template <typename T>
T from_raw(const Poco::Data::BLOB& raw) {
    return from_raw<T>(std::span<const uint8_t>(raw.rawContent(), raw.size()));
}

}  // namespace tessarin::model::fea
