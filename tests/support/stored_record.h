// Tests read `raw` columns through the connector, independently of the
// module's own statements; this decodes what they read.
#pragma once

#include <cstdint>
#include <span>

#include <Poco/Data/LOB.h>

#include "tessarin/model/fea/storage/raw_record.h"

namespace tessarin::model::fea {

template <typename T>
T from_raw(const Poco::Data::BLOB& raw) {
    return from_raw<T>(std::span<const uint8_t>(raw.rawContent(), raw.size()));
}

}  // namespace tessarin::model::fea
