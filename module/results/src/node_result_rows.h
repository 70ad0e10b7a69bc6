#pragma once

#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// Writes node_result rows through one statement object, reset between rows.
class NodeResultRows {
public:
    explicit NodeResultRows(Poco::Data::Session& session);
    void write(const NodeResult& result);

private:
    Poco::Data::Session& session_;
    Poco::Data::Statement statement_;
    bool used_ = false;
};

}  // namespace tessarin::model::fea
