/*
 * Checks an Authorization header against the expected bearer token. The first seven characters
 * must equal "bearer " ignoring letter case. The rest and the expected token are then reduced to
 * SHA-256 digests and compared byte by byte with no early exit.
 */
#include "bearer_token.h"

#include <Poco/SHA2Engine.h>

#include <cctype>

namespace qor::rpc4 {
namespace {

Poco::DigestEngine::Digest sha256(std::string_view text) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text.data(), text.size());
    return engine.digest();
}

bool starts_with_scheme(std::string_view authorization, std::string_view scheme) {
    if (authorization.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(authorization[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

bool bearer_token_matches(std::string_view authorization, std::string_view expected) {
    constexpr std::string_view scheme = "bearer ";
    if (!starts_with_scheme(authorization, scheme)) return false;
    // Hashing first gives both sides 32 bytes, so the loop below runs the same number of times
    // whatever the token lengths are.
    const auto given = sha256(authorization.substr(scheme.size()));
    const auto wanted = sha256(expected);
    unsigned char difference = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) difference |= given[i] ^ wanted[i];
    return difference == 0;
}

}  // namespace qor::rpc4
