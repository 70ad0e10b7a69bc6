#include "beam_result_rows.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace tessarin::model::fea {

namespace {

struct OptionalColumn {
    const char* fragment;
    bond::maybe<double> BeamResult::*field;
};

constexpr OptionalColumn optional_columns[] = {
    {", mt2", &BeamResult::torsional_moment_2},         {", ux", &BeamResult::displacement_local_x},
    {", uy", &BeamResult::displacement_local_y},        {", uz", &BeamResult::displacement_local_z},
    {", phix", &BeamResult::rotation_local_x},          {", phiy", &BeamResult::rotation_local_y},
    {", phiz", &BeamResult::rotation_local_z},          {", phiw", &BeamResult::twisting},
    {", mt3", &BeamResult::torsional_moment_3},         {", pa", &BeamResult::axial_bedding},
    {", pt", &BeamResult::transverse_bedding},          {", pty", &BeamResult::transverse_bedding_local_y},
    {", ptz", &BeamResult::transverse_bedding_local_z},
};

// `warping_moment` goes into `mb`, which the result queries read back with
// NULL as 0.0; its bit follows those of the optional columns.
constexpr uint32_t warping_bit = 1u << std::size(optional_columns);

}  // namespace

BeamResultRows::BeamResultRows(Poco::Data::Session& session) : session_(session) {}

PreparedStatement& BeamResultRows::statement_for(uint32_t columns) {
    std::unique_ptr<PreparedStatement>& statement = statements_[columns];
    if (statement) return *statement;
    std::string names = "INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz";
    std::string values = ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
    for (std::size_t i = 0; i < std::size(optional_columns); ++i) {
        if (!(columns & (1u << i))) continue;
        names += optional_columns[i].fragment;
        values += ", ?";
    }
    if (columns & warping_bit) {
        names += ", mb";
        values += ", ?";
    }
    try {
        statement = std::make_unique<PreparedStatement>(session_, names + values + ");");
    } catch (...) {
        statements_.erase(columns);
        throw;
    }
    return *statement;
}

// Every present optional field gets its column, also after an absent one, and
// the absent ones are left out (NULL). With the present fields a leading run
// of the list, as most writers send them, the text is the one files have
// always been written with.
//
// The warping moment is written only when it is not 0.0: a zero reads back
// the same either way, and rows without warping keep their usual text.
void BeamResultRows::write(const BeamResult& r) {
    uint32_t columns = 0;
    for (std::size_t i = 0; i < std::size(optional_columns); ++i) {
        if (!(r.*optional_columns[i].field).is_nothing()) columns |= 1u << i;
    }
    if (r.warping_moment != 0.0) columns |= warping_bit;

    PreparedStatement& statement = statement_for(columns);
    statement.bind_all(r.element, r.lc, r.entity_id, r.x, r.s, r.n, r.shear_force_y, r.shear_force_z,
                       r.torsional_moment, r.bending_moment_y, r.bending_moment_z);
    int position = 11;
    for (std::size_t i = 0; i < std::size(optional_columns); ++i) {
        if (columns & (1u << i)) statement.bind(++position, (r.*optional_columns[i].field).value());
    }
    if (columns & warping_bit) statement.bind(++position, r.warping_moment);
    statement.execute();
}

}  // namespace tessarin::model::fea
