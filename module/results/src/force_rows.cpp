#include "tessarin/model/fea/results/force_rows.h"

#include <limits>

#include "qor/log/global_log.h"

namespace tessarin::model::fea {

namespace {

void require_value(const PreparedStatement& rows, int column) {
    if (rows.column_is_null(column)) throw Poco::InvalidAccessException("Can not convert empty value.");
}

double number_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return rows.column_double(column);
}

}  // namespace

int32_t int32_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    const int64_t value = rows.column_int64(column);
    if (value > std::numeric_limits<int32_t>::max()) throw Poco::RangeException("Value too large.");
    if (value < std::numeric_limits<int32_t>::min()) throw Poco::RangeException("Value too small.");
    return int32_t(value);
}

std::string text_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return std::string(rows.column_text(column));
}

ForcesResult forces_at(const PreparedStatement& rows, int first) {
    ForcesResult forces;
    forces.s = number_at(rows, first);
    forces.normal_force = number_at(rows, first + 1);
    forces.shear_force_y = number_at(rows, first + 2);
    forces.shear_force_z = number_at(rows, first + 3);
    forces.torsional_moment = number_at(rows, first + 4);
    forces.bending_moment_y = number_at(rows, first + 5);
    forces.bending_moment_z = number_at(rows, first + 6);
    forces.warping_moment = rows.column_is_null(first + 7) ? 0.0 : rows.column_double(first + 7);
    return forces;
}

void CountedRows::log() const { QOR_LOG(qor::log::info) << "entity result returned " << count_ << " records"; }

}  // namespace tessarin::model::fea
