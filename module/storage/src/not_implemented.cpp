/*
 * Throws a std::runtime_error saying "not implemented" whenever called.
 */
#include "tessarin/model/fea/storage/not_implemented.h"

#include <stdexcept>

namespace tessarin::model::fea {

void throw_not_implemented() {
    throw std::runtime_error("not implemented");
}

}  // namespace tessarin::model::fea
