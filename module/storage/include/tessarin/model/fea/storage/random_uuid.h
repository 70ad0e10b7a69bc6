// Random (version 4) UUIDs for the ids and uids the service makes itself.
#pragma once

#include <string>

#include <boost/uuid/uuid.hpp>

namespace tessarin::model::fea {

// The bytes come from the operating system's cryptographic source, opened for
// this one UUID; a failure of the source is thrown.
boost::uuids::uuid random_uuid();

// The same in its 36-character lower-case text form.
std::string random_uuid_text();

}  // namespace tessarin::model::fea
