#include "beam_result_rows.h"

#include <string>

namespace tessarin::model::fea {

using Poco::Data::Keywords::useRef;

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

}  // namespace

BeamResultRows::BeamResultRows(Poco::Data::Session& session) : session_(session), statement_(session) {}

// Every present optional field gets its column, also after an absent one, and
// the absent ones are left out (NULL). With the present fields a leading run
// of the list, as most writers send them, the text is the one files have
// always been written with.
//
// `warping_moment` goes into `mb`, which the result queries read back with
// NULL as 0.0. It is written only when it is not 0.0: a zero reads back the
// same either way, and rows without warping keep their usual text.
void BeamResultRows::write(const BeamResult& r) {
    static const std::string columns_head =
        "INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz";
    static const std::string values_head = ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";

    if (used_) statement_.reset(session_);
    used_ = true;
    std::string columns = columns_head;
    std::string values = values_head;
    statement_, useRef(r.element), useRef(r.lc), useRef(r.entity_id), useRef(r.x), useRef(r.s), useRef(r.n),
        useRef(r.shear_force_y), useRef(r.shear_force_z), useRef(r.torsional_moment), useRef(r.bending_moment_y),
        useRef(r.bending_moment_z);
    for (const OptionalColumn& optional : optional_columns) {
        const bond::maybe<double>& field = r.*optional.field;
        if (field.is_nothing()) continue;
        columns += optional.fragment;
        values += ", ?";
        statement_, useRef(field.value());
    }
    if (r.warping_moment != 0.0) {
        columns += ", mb";
        values += ", ?";
        statement_, useRef(r.warping_moment);
    }
    statement_ << columns + values + ");";
    statement_.execute();
}

}  // namespace tessarin::model::fea
