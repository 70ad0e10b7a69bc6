/*
 * Each call builds its own generator and returns the text form of one freshly drawn UUID.
 */
#include "new_uid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tessarin::model::fea {

std::string new_uid() {
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

}  // namespace tessarin::model::fea
