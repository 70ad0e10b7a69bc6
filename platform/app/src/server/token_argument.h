#pragma once

namespace qor::app::server {

// Overwrites the value of --token in the argument strings, which the process
// list shows to every local user. It narrows the window; it cannot close it,
// so the environment variable stays the better way to pass a token.
void scrub_token_argument(int argc, char** argv);

}  // namespace qor::app::server
