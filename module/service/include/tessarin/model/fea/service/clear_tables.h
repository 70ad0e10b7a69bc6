#pragma once

#include <Poco/Data/Session.h>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// Empties the table groups the request's flags name (entities, finite
// elements, results, access records; the schema flag is the caller's
// business) and makes sure the node views exist, all in one transaction.
// Deletes run in a fixed order whatever the flags: results before entities,
// so clearing both works on a project whose results name entities, while
// clearing entities alone fails there. A failing step rolls back the whole
// clear and leaves no transaction open.
void clear_tables(Poco::Data::Session& session, const ClearProjectRequest& request);

}  // namespace tessarin::model::fea
