/*
 * Turns schema source into tokens in a single forward pass. run() skips white space and comments,
 * records the token's location, and chooses a reader by the first character: identifier, number,
 * string, wide string or one-character punctuation. take() is the only step that advances the
 * position, so line and column stay correct for every location. Each error throws CompileError at
 * once. Wide strings are read as bytes like plain strings and then decoded from UTF-8 into code
 * points.
 */
#include "lexer.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "utf8.h"

namespace bondc {

// String tokens would show their decoded content, and wide strings and End carry no text, so those
// kinds get fixed words.
std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "a string";
    case TokenKind::WideString: return "a wide string";
    default: return "'" + token.text + "'";
  }
}

namespace {

bool is_identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  Lexer(const std::string& source, const std::string& file) : source_(source), file_(file) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    for (;;) {
      skip_space_and_comments();
      Token token;
      token.location = here();
      if (at_end()) {
        tokens.push_back(token);
        return tokens;
      }
      char c = peek();
      // L directly before a quote starts a wide string; a lone L or a name like Lx stays an
      // identifier.
      if (is_identifier_start(c) && !(c == 'L' && peek(1) == '"')) {
        token.kind = TokenKind::Identifier;
        while (!at_end() && is_identifier_char(peek())) token.text += take();
      } else if (is_digit(c) || ((c == '-' || c == '.') && is_digit(peek(1)))) {
        // Reached for a digit, or for '-' or '.' right before a digit. So -5 and .5 are numbers, a
        // lone '.' is punctuation and a lone '-' is an unexpected character.
        read_number(token);
      } else if (c == '"') {
        token.kind = TokenKind::String;
        token.text = read_string();
      } else if (c == 'L') {
        take();
        token.kind = TokenKind::WideString;
        token.wide = decode_utf8(read_string(), token.location);
      } else if (std::string("{}()<>[];:,=.").find(c) != std::string::npos) {
        token.kind = TokenKind::Punctuation;
        token.text = std::string(1, take());
      } else {
        // fail throws, so a bad character never reaches push_back.
        fail(token.location, "unexpected character '" + printable(c) + "'");
      }
      tokens.push_back(std::move(token));
    }
  }

 private:
  bool at_end() const { return pos_ >= source_.size(); }
  // Returns '\0' past the end, so look-ahead never reads outside the source.
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0';
  }
  // Callers check at_end first. Columns count bytes, so a two-byte UTF-8 character advances the
  // column by two.
  char take() {
    char c = source_[pos_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    return c;
  }
  Location here() const { return {file_, line_, column_}; }

  [[noreturn]] void fail(const Location& at, std::string message) const {
    throw CompileError({at, std::move(message)});
  }

  static std::string printable(char c) {
    if (std::isprint(static_cast<unsigned char>(c))) return std::string(1, c);
    char buffer[8];
    // A non-printing byte shows as \x plus two hex digits, for example a tab as \x09.
    std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(c));
    return buffer;
  }

  void skip_space_and_comments() {
    while (!at_end()) {
      if (std::isspace(static_cast<unsigned char>(peek()))) {
        take();
      } else if (peek() == '/' && peek(1) == '/') {
        while (!at_end() && peek() != '\n') take();
      } else if (peek() == '/' && peek(1) == '*') {
        Location start = here();
        take();
        take();
        // peek() yields '\0' at the end, so this condition cannot match there and the at_end check
        // reports the comment's opening location.
        while (!(peek() == '*' && peek(1) == '/')) {
          if (at_end()) fail(start, "unterminated comment");
          take();
        }
        take();
        take();
      } else {
        return;
      }
    }
  }

  void read_number(Token& token) {
    size_t start = pos_;
    bool hex = false;
    if (peek() == '-') take();
    // Hex integers never become floats; after "0x1F", a following '.' is rejected by
    // check_number_ends.
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      hex = true;
      take();
      take();
      while (std::isxdigit(static_cast<unsigned char>(peek()))) take();
    } else {
      bool is_float = false;
      while (is_digit(peek())) take();
      // A dot counts only when a digit follows, so in "1." the dot is left for check_number_ends
      // to reject.
      if (peek() == '.' && is_digit(peek(1))) {
        is_float = true;
        take();
        while (is_digit(peek())) take();
      }
      // An exponent needs digits, optionally signed, after the e. So in "1e" the e is left behind
      // and reported as malformed number '1e'.
      if ((peek() == 'e' || peek() == 'E') &&
          (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
        is_float = true;
        take();
        if (peek() == '+' || peek() == '-') take();
        while (is_digit(peek())) take();
      }
      token.text = source_.substr(start, pos_ - start);
      if (is_float) {
        token.kind = TokenKind::Float;
        check_number_ends(token);
        return;
      }
    }
    token.kind = TokenKind::Integer;
    token.text = source_.substr(start, pos_ - start);
    check_number_ends(token);
    // Sign and magnitude are kept apart, so -9223372036854775808 fits in the unsigned magnitude
    // and -0 is negative with magnitude 0.
    token.negative = token.text[0] == '-';
    const char* digits = token.text.data() + (token.negative ? 1 : 0) + (hex ? 2 : 0);
    const char* end = token.text.data() + token.text.size();
    // Catches a hex prefix with no digits, as in "0x;".
    if (digits == end) fail(token.location, "malformed number '" + token.text + "'");
    auto [stop, error] = std::from_chars(digits, end, token.magnitude, hex ? 16 : 10);
    // from_chars fails beyond the uint64 maximum, so 18446744073709551616 is reported as too
    // large.
    if (error != std::errc() || stop != end) {
      fail(token.location, "integer '" + token.text + "' is too large");
    }
  }

  // "12abc" is a typo, not the number 12 followed by a name.
  void check_number_ends(const Token& token) {
    // The dot is included so that "1.2.3" fails as malformed number '1.2.' rather than lexing as
    // two numbers.
    if (!at_end() && (is_identifier_char(peek()) || peek() == '.')) {
      fail(token.location, "malformed number '" + token.text + peek() + "'");
    }
  }

  std::string read_string() {
    Location start = here();
    take();  // the opening quote
    std::string value;
    for (;;) {
      // A string must close on its own line; a raw newline inside the quotes is an error at the
      // opening quote.
      if (at_end() || peek() == '\n') fail(start, "unterminated string");
      char c = take();
      if (c == '"') return value;
      if (c != '\\') {
        value += c;
        continue;
      }
      // here() is one column past the backslash once it is taken, so the column is moved back to
      // point at it.
      Location escape_at = here();
      escape_at.column -= 1;
      if (at_end()) fail(start, "unterminated string");
      char e = take();
      switch (e) {
        case '"': value += '"'; break;
        case '\'': value += '\''; break;
        case '\\': value += '\\'; break;
        case '/': value += '/'; break;
        case 'a': value += '\a'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'v': value += '\v'; break;
        case '0': value += '\0'; break;
        // Appends one raw byte, so \xff adds a byte that is not valid UTF-8 alone; inside a wide
        // string it then fails decoding.
        case 'x': value += static_cast<char>(read_hex(2, escape_at)); break;
        case 'u': append_utf8(value, read_code_point(4, escape_at)); break;
        case 'U': append_utf8(value, read_code_point(8, escape_at)); break;
        default: fail(escape_at, "unknown escape sequence '\\" + printable(e) + "'");
      }
    }
  }

  uint32_t read_hex(int digits, const Location& escape_at) {
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
      char c = peek();
      if (!std::isxdigit(static_cast<unsigned char>(c))) {
        fail(escape_at, "escape sequence needs " + std::to_string(digits) + " hex digits");
      }
      take();
      // Example: \x4A gives 4 * 16 + 10 = 74.
      value = value * 16 + static_cast<uint32_t>(is_digit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return value;
  }

  uint32_t read_code_point(int digits, const Location& escape_at) {
    uint32_t code_point = read_hex(digits, escape_at);
    if (!is_valid_code_point(code_point)) fail(escape_at, "escape sequence is not a Unicode character");
    return code_point;
  }

  std::u32string decode_utf8(const std::string& bytes, const Location& at) {
    std::u32string decoded;
    // Raw source bytes inside a wide string are copied unchanged, so invalid UTF-8 in the file is
    // reported here at the L.
    if (!utf8_to_code_points(bytes, decoded)) fail(at, "wide string is not valid UTF-8");
    return decoded;
  }

  // Both are references, so the strings must outlive the Lexer; tokenize's arguments do, since
  // run() finishes before it returns.
  const std::string& source_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

std::vector<Token> tokenize(const std::string& source, const std::string& file_name) {
  return Lexer(source, file_name).run();
}

}  // namespace bondc
