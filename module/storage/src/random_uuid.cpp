#include "tessarin/model/fea/storage/random_uuid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tessarin::model::fea {

boost::uuids::uuid random_uuid() {
    // A generator per call: operations on different projects run on
    // different threads, and the generator is not safe to share.
    boost::uuids::random_generator generate;
    return generate();
}

std::string random_uuid_text() { return boost::uuids::to_string(random_uuid()); }

}  // namespace tessarin::model::fea
