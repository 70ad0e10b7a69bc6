#include "beam_reinf_result_rows.h"

#include <string>

#include "tessarin/model/fea/database/raw_record.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::useRef;

BeamReinfResultRows::BeamReinfResultRows(Poco::Data::Session& session) : session_(session), statement_(session) {}

// The design case id travels in the record's `lc` and is stored in `dc`.
void BeamReinfResultRows::write(const BeamReinforcementResult& r) {
    static const std::string columns_head =
        "INSERT INTO beam_reinf_result (element, dc, entity_id, x, s, total_longitudinal, total_torsional, "
        "max_content_shear, raw";
    static const std::string values_head = ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?";

    if (used_) statement_.reset(session_);
    used_ = true;
    std::string columns = columns_head;
    std::string values = values_head;
    statement_, useRef(r.element), useRef(r.lc), useRef(r.entity_id), useRef(r.x), useRef(r.s),
        useRef(r.total_reinf_longitudinal), useRef(r.total_reinf_torsional), useRef(r.max_content_shear),
        bind(to_raw(r));
    if (!r.shift_rule_offset.is_nothing()) {
        columns += ", shift_rule_offset";
        values += ", ?";
        statement_, useRef(r.shift_rule_offset.value());
    }
    statement_ << columns + values + ");";
    statement_.execute();
}

}  // namespace tessarin::model::fea
