#pragma once

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// Writes beam_reinf_result rows through one statement object, reset between
// rows. The whole record goes into `raw`, the only place its lists are kept.
class BeamReinfResultRows {
public:
    explicit BeamReinfResultRows(Poco::Data::Session& session);
    void write(const BeamReinforcementResult& result);

private:
    Poco::Data::Session& session_;
    Poco::Data::Statement statement_;
    bool used_ = false;
};

}  // namespace tessarin::model::fea
