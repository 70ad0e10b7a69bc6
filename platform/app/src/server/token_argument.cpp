/*
 * Walks argv for both --token forms, the value in the next argument or the value after "=". It
 * overwrites that value in place with 'x' characters of the same length. A trailing --token with
 * no value is left alone.
 */
#include "token_argument.h"

#include <cstring>
#include <string_view>

namespace qor::app::server {
namespace {

void blank_out(char* text) { std::memset(text, 'x', std::strlen(text)); }

}  // namespace

void scrub_token_argument(int argc, char** argv) {
  constexpr std::string_view flag = "--token";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == flag && i + 1 < argc) {
      blank_out(argv[++i]);
    } else if (argument.starts_with(flag) && argument.size() > flag.size() &&
               argument[flag.size()] == '=') {
      blank_out(argv[i] + flag.size() + 1);
    }
  }
}

}  // namespace qor::app::server
