#pragma once

#include <memory>
#include <string>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// Opens a connection to the project database file `filename`, which must
// exist: the connection never creates a file, since a new project appears
// only whole, renamed into place once built (a missing file, also one that a
// link names, fails at once instead). Every connection to a project file is
// opened here, the first one as well as one opened again after it was closed
// to bound the open files, so that all are set up alike: foreign keys enforced
// (SQLite keeps that per connection).
std::unique_ptr<Poco::Data::Session> open_project_connection(const std::string& filename);

}  // namespace tessarin::model::fea
