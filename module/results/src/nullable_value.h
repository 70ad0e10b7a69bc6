#pragma once

#include <Poco/Nullable.h>
#include <bond/core/maybe.h>

namespace tessarin::model::fea {

// An absent optional field is bound as SQL NULL.
inline Poco::Nullable<double> nullable_value(const bond::maybe<double>& field) {
    if (field.is_nothing()) return {};
    return field.value();
}

}  // namespace tessarin::model::fea
