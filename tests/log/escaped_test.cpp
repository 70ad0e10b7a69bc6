/*
 * Checks that escape_control_characters keeps text on one line: newline and carriage return become
 * \n and \r, other control bytes such as tab, NUL, ESC and DEL become \x and two lowercase hex
 * digits, while UTF-8 bytes and backslashes pass unchanged.
 */
#include "qor/log/escaped.h"

#include <gtest/gtest.h>

namespace qor::log {
namespace {

using namespace std::string_literals;

TEST(EscapedTest, ControlCharactersCannotBreakALine) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"bridge.db", "bridge.db"},
      {"a\nINFO forged", "a\\nINFO forged"},
      {"a\r\nb", "a\\r\\nb"},
      {"tab\there", "tab\\x09here"},
      {"nul\0esc\x1b del\x7f"s, "nul\\x00esc\\x1b del\\x7f"},
      {"Gr\xc3\xbc\xc3\x9f" "e \\n", "Gr\xc3\xbc\xc3\x9f" "e \\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_control_characters(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace qor::log
