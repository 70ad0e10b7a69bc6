/*
 * Checks append_json_string through a helper that starts from an empty string, so each result is
 * exactly the quoted, escaped text.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string as_json(std::string_view text) {
    std::string out;
    qor::rpc4::append_json_string(out, text);
    return out;
}

TEST(JsonText, KeepsWellFormedUtf8AndEscapesEverythingElse) {
    using namespace std::string_literals;
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"tab\tnl\nnul\0del\x7f"s, R"("tab\u0009nl\u000anul\u0000del\u007f")"},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80", "\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"lone \xff\xfe", R"("lone \u00ff\u00fe")"},
        {"truncated \xe2\x82", R"("truncated \u00e2\u0082")"},
        {"overlong \xc0\xaf", R"("overlong \u00c0\u00af")"},
        {"surrogate \xed\xa0\x80", R"("surrogate \u00ed\u00a0\u0080")"},
        {"too high \xf4\x90\x80\x80", R"("too high \u00f4\u0090\u0080\u0080")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(as_json(c.text), c.json);
    }
}

}  // namespace
