#pragma once

#include <array>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// The tables of a project, in the order they are created: referenced tables
// before the tables that refer to them.
extern const std::array<const char*, 17> project_tables;

// Replaces all 17 project tables with empty ones and writes the version row,
// in one transaction. On failure the transaction is rolled back, so the file
// keeps its previous tables and data, the session is left outside any
// transaction, and the exception is passed on. Views are left alone.
void recreate_schema(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
