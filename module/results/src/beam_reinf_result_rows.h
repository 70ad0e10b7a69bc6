#pragma once

#include <optional>

#include <Poco/Data/Session.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/record_buffer.h"

namespace tessarin::model::fea {

// Writes beam_reinf_result rows; the statement with and the one without
// shift_rule_offset are each compiled on first use and reused. The whole
// record goes into `raw`, the only place its lists are kept.
class BeamReinfResultRows {
public:
    explicit BeamReinfResultRows(Poco::Data::Session& session);
    void write(const BeamReinforcementResult& result);

private:
    Poco::Data::Session& session_;
    std::optional<PreparedStatement> with_offset_;
    std::optional<PreparedStatement> without_offset_;
    RecordBuffer encoder_;
};

}  // namespace tessarin::model::fea
