#include "random_uuid.h"

#include <boost/uuid/random_generator.hpp>

namespace tessarin::model::fea {

boost::uuids::uuid random_uuid() {
    // A generator per call: operations on different projects run on
    // different threads, and the generator is not safe to share.
    boost::uuids::random_generator generate;
    return generate();
}

}  // namespace tessarin::model::fea
