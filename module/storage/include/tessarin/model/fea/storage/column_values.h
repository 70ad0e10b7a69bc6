#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <Poco/Exception.h>

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// The typed readers of a row that a PreparedStatement stepped to. Values are
// read as the connector's record set reads them, by the declared column types
// (DOUBLE as double, INTEGER as a 64-bit integer narrowed to int32, TEXT as
// text), and fail with its conversion errors, so that an operation moved off
// the record set answers and fails as before. Inline, since they run for
// every column of every row.
inline void require_value(const PreparedStatement& rows, int column) {
    if (rows.column_is_null(column)) throw Poco::InvalidAccessException("Can not convert empty value.");
}

inline double number_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return rows.column_double(column);
}

inline int32_t int32_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    const int64_t value = rows.column_int64(column);
    if (value > std::numeric_limits<int32_t>::max()) throw Poco::RangeException("Value too large.");
    if (value < std::numeric_limits<int32_t>::min()) throw Poco::RangeException("Value too small.");
    return int32_t(value);
}

inline std::string text_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return std::string(rows.column_text(column));
}

}  // namespace tessarin::model::fea
