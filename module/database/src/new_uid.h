#pragma once

#include <string>

namespace tessarin::model::fea {

// A random (version 4) UUID in its 36-character lower-case form. The bytes
// come from the operating system's cryptographic source, opened for this one
// uid; its failure is thrown.
std::string new_uid();

}  // namespace tessarin::model::fea
