// Splits a schema file into tokens. Comments and white space vanish here; a
// '-' directly in front of a digit belongs to the number, since the schema
// language has no other use for it.
#pragma once

#include <string>
#include <vector>

#include "token.h"

namespace bondc {

// Throws CompileError on the first malformed token. The result always ends
// with a TokenKind::End token.
std::vector<Token> tokenize(const std::string& source, const std::string& file_name);

}  // namespace bondc
