#pragma once

#include <cstdint>
#include <string>

#include "diagnostic.h"

namespace bondc {

enum class TokenKind { Identifier, Integer, Float, String, WideString, Punctuation, End };

struct Token {
  TokenKind kind = TokenKind::End;
  Location location;
  // Identifier: the name (dots are separate tokens); Punctuation: the one
  // character; Integer and Float: the literal as written; String: the decoded
  // bytes (UTF-8 where the source used \u escapes).
  std::string text;
  std::u32string wide;  // WideString: the decoded code points
  bool negative = false;   // Integer only
  uint64_t magnitude = 0;  // Integer only

  bool is(char punctuation) const {
    return kind == TokenKind::Punctuation && text.size() == 1 && text[0] == punctuation;
  }
  bool is_word(const char* word) const { return kind == TokenKind::Identifier && text == word; }
};

// How a token reads in an error message: 'struct', ';', "text", end of file.
std::string describe(const Token& token);

}  // namespace bondc
