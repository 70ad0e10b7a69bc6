#pragma once

#include <Poco/Data/Session.h>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// Empties the table groups the request's flags name (entities, finite
// elements, results, access records; the schema flag is the caller's
// business), all in one transaction, then makes sure the node views exist.
// Deletes run in a fixed order whatever the flags: entities before results,
// so clearing both fails while results still refer to entities. A failing
// delete rolls back the whole clear and leaves no transaction open.
void clear_tables(Poco::Data::Session& session, const ClearProjectRequest& request);

}  // namespace tessarin::model::fea
