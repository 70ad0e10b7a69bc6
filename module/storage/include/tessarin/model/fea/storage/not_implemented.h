#pragma once

namespace tessarin::model::fea {

// The one answer of the operations that the service declares but does not
// provide: std::runtime_error "not implemented", database untouched.
[[noreturn]] void throw_not_implemented();

}  // namespace tessarin::model::fea
