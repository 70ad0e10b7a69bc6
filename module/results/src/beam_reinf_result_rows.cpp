/*
 * Inserts beam reinforcement rows through one of two statements, chosen by whether
 * shift_rule_offset is present; each is compiled once per writer and then reused.
 */
#include "beam_reinf_result_rows.h"

#include <string>

namespace tessarin::model::fea {

BeamReinfResultRows::BeamReinfResultRows(Poco::Data::Session& session) : session_(session) {}

// The design case id travels in the record's `lc` and is stored in `dc`.
void BeamReinfResultRows::write(const BeamReinforcementResult& r) {
    // Built once per process. The two statement texts differ only in the extra column and
    // placeholder added before the closing parenthesis.
    static const std::string columns =
        "INSERT INTO beam_reinf_result (element, dc, entity_id, x, s, total_longitudinal, total_torsional, "
        "max_content_shear, raw";
    static const std::string values = ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?";

    const auto raw = encoder_.encode(r);
    // An absent offset leaves its column out of the insert; the whole record still goes into raw
    // either way.
    if (r.shift_rule_offset.is_nothing()) {
        if (!without_offset_) without_offset_.emplace(session_, columns + values + ");");
        without_offset_->execute(r.element, r.lc, r.entity_id, r.x, r.s, r.total_reinf_longitudinal,
                                 r.total_reinf_torsional, r.max_content_shear, raw);
    } else {
        if (!with_offset_) with_offset_.emplace(session_, columns + ", shift_rule_offset" + values + ", ?);");
        with_offset_->execute(r.element, r.lc, r.entity_id, r.x, r.s, r.total_reinf_longitudinal,
                              r.total_reinf_torsional, r.max_content_shear, raw, r.shift_rule_offset.value());
    }
}

}  // namespace tessarin::model::fea
