#pragma once

#include <optional>

#include <Poco/Data/Session.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// Writes node_result rows; each of the two statement forms is compiled on
// its first row and reused for the rows after it.
class NodeResultRows {
public:
    explicit NodeResultRows(Poco::Data::Session& session);
    void write(const NodeResult& result);

private:
    Poco::Data::Session& session_;
    std::optional<PreparedStatement> short_form_;
    std::optional<PreparedStatement> long_form_;
};

}  // namespace tessarin::model::fea
