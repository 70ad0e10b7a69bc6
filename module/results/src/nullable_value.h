#pragma once

#include <optional>

#include <bond/core/maybe.h>

namespace tessarin::model::fea {

// An absent optional field is bound as SQL NULL.
inline std::optional<double> nullable_value(const bond::maybe<double>& field) {
    if (field.is_nothing()) return std::nullopt;
    return field.value();
}

}  // namespace tessarin::model::fea
