#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <Poco/Data/Session.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// Writes beam_result rows. The columns differ from row to row with the
// optional fields present, so there is one compiled statement per set of
// columns met so far, reused by every later row with the same set.
class BeamResultRows {
public:
    explicit BeamResultRows(Poco::Data::Session& session);
    void write(const BeamResult& result);

private:
    PreparedStatement& statement_for(uint32_t columns);

    Poco::Data::Session& session_;
    // Keyed by the set of optional columns written, one bit per column: the
    // statement text follows from it.
    std::unordered_map<uint32_t, std::unique_ptr<PreparedStatement>> statements_;
};

}  // namespace tessarin::model::fea
