/*
 * Checks normalize_guid against a table of inputs: it drops a leading lowercase "guid:128:" marker
 * and trailing spaces, and keeps everything else as written, including leading spaces, tabs, an
 * upper-case or incomplete marker and a marker that is not at the very start.
 */
#include <string>

#include <gtest/gtest.h>

#include "tessarin/model/fea/model/entities.h"

using tessarin::model::fea::normalize_guid;

TEST(NormalizeGuid, GivesTheCanonicalText) {
    struct Case {
        std::string text;
        std::string normal;
    } cases[] = {
        {"", ""},
        {"guid:128:0f8fad5b-d9cb-469f-a165-70867728950e  ", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"guid:128:", ""},
        {"guid:128:   ", ""},
        {"   ", ""},
        {"  abc ", "  abc"},
        {"abc\t", "abc\t"},
        {"guid:128: abc", " abc"},
        {"GUID:128:abc", "GUID:128:abc"},
        // A marker further in is no marker.
        {"abc guid:128:def", "abc guid:128:def"},
        {"guid:12", "guid:12"},
    };
    // Quoting the input in the failure message makes its leading and trailing spaces visible.
    for (const Case& c : cases) EXPECT_EQ(normalize_guid(c.text), c.normal) << '"' << c.text << '"';
}
