#pragma once

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// Creates the four node result views where they are missing, all or none.
void create_node_views(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
