#include "qor/rpc4/service_descriptor.h"

#include <algorithm>

namespace qor::rpc4 {

// A linear search: tables hold a few dozen entries and keep declaration order.
const Operation* ServiceDescriptor::find(std::string_view operation) const {
    const auto it = std::find_if(operations.begin(), operations.end(),
                                 [&](const Operation& op) { return op.name == operation; });
    return it == operations.end() ? nullptr : &*it;
}

}  // namespace qor::rpc4
