#pragma once

#include <boost/uuid/uuid.hpp>

namespace tessarin::model::fea {

// A random version-4 UUID from the operating system's random source.
boost::uuids::uuid random_uuid();

}  // namespace tessarin::model::fea
