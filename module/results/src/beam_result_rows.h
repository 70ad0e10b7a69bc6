#pragma once

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// Writes beam_result rows through one statement object, reset between rows.
// The columns differ from row to row with the optional fields present.
class BeamResultRows {
public:
    explicit BeamResultRows(Poco::Data::Session& session);
    void write(const BeamResult& result);

private:
    Poco::Data::Session& session_;
    Poco::Data::Statement statement_;
    bool used_ = false;
};

}  // namespace tessarin::model::fea
