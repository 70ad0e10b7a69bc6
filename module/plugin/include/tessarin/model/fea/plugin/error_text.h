#pragma once

#include <exception>
#include <string>

namespace tessarin::model::fea {

// What a caller reads of an exception that leaves one of the module's
// operations. The SQL library's exceptions answer what() with their kind
// alone ("Constraint violation"); their display text adds the reason
// ("Constraint violation: UNIQUE constraint failed: node.number"). The value
// conversion errors are known to callers by their message alone ("Can not
// convert empty value.", "Value too large."), which the display text would
// prefix with the kind. Every other exception answers its what().
std::string error_text(const std::exception& error);

}  // namespace tessarin::model::fea
