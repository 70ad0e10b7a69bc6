// Reading beam result rows into ForcesResult replies, for both queries of
// beam section forces: of one entity, and of the entities a caller's
// condition selects.
#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// Eight force columns from `first` on, in ForcesResult's field order. Rows
// written before warping moments were stored hold NULL in `mb`: that reads as
// 0.0; a NULL anywhere else fails the call.
inline ForcesResult forces_at(const PreparedStatement& rows, int first) {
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

}  // namespace tessarin::model::fea
