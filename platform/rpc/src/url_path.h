#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor::rpc4 {

// The decoded path of a request target, in origin form ("/rpc/x?y") or
// absolute form ("http://host:port/rpc/x"): query and fragment dropped,
// percent escapes decoded. Null when an escape is not '%' and two hex digits.
std::optional<std::string> url_path(std::string_view target);

}  // namespace qor::rpc4
