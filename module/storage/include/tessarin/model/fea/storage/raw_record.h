// The `raw` columns hold whole objects as Compact Binary v1 without a
// marshalling header; the table a record comes from says its type.
#pragma once

#include <cstdint>
#include <span>

#include <Poco/Data/LOB.h>
#include <bond/ext/bytes.h>

namespace tessarin::model::fea {

template <typename T>
Poco::Data::BLOB to_raw(const T& object) {
    bond::blob bytes = bond::to_compact_binary(object);
    return Poco::Data::BLOB(bytes.data(), bytes.size());
}

template <typename T>
T from_raw(const Poco::Data::BLOB& raw) {
    return bond::from_compact_binary<T>(std::span<const uint8_t>(raw.rawContent(), raw.size()));
}

}  // namespace tessarin::model::fea
