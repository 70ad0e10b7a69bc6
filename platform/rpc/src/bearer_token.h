#pragma once

#include <string_view>

namespace qor::rpc4 {

// Whether an Authorization header value is "Bearer <expected>". The tokens are
// compared through their SHA-256 digests, in time that depends on neither
// their contents nor their lengths, so that timing does not reveal the token.
bool bearer_token_matches(std::string_view authorization, std::string_view expected);

}  // namespace qor::rpc4
