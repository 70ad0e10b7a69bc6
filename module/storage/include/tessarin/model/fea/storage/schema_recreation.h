#pragma once

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// Replaces all 17 project tables with empty ones and writes the version row,
// in one transaction. On failure the transaction is rolled back, so the file
// keeps its previous tables and data, the session is left outside any
// transaction, and the exception is passed on. Views are left alone.
void recreate_schema(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
