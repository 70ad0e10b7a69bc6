/*
 * A table test of source_file_stem: whatever mix of backslashes and slashes a path uses, only its
 * last component counts, without a drive letter, without what follows a colon and without its last
 * extension.
 */
#include <string>

#include <gtest/gtest.h>

#include "source_file_stem.h"

using tessarin::model::fea::source_file_stem;

TEST(SourceFileStem, KeepsTheFileNameWithoutDirectoriesAndExtension) {
    struct Case {
        std::string source;
        std::string stem;
    } cases[] = {
        {"bridge.dat", "bridge"},
        {"C:\\runs\\2024\\bridge.dat", "bridge"},
        {"/home/runs/bridge.dat", "bridge"},
        {"C:/runs\\mixed/bridge.dat", "bridge"},
        {"C:bridge.dat", "bridge"},
        {"C:", ""},
        {"\\\\server\\share\\bridge.dat", "bridge"},
        {"//server/share/bridge.dat", "bridge"},
        {"\\\\server", ""},
        {"runs\\", ""},
        {"", ""},
        {"bridge", "bridge"},
        {"bridge.v2.dat", "bridge.v2"},
        {"bridge.", "bridge"},
        {"C:\\runs\\.profile", ".profile"},
        {"C:\\runs\\.", "."},
        {"C:\\runs\\..", ".."},
        {"C:\\runs\\bridge.dat:stream", "bridge"},
        {"C:\\runs\\bridge:stream.dat", "bridge"},
        {"C:\\läufe\\brücke.dat", "brücke"},
    };
    // Edge cases pin the rules: a name starting with a dot keeps it whole, "." and ".." stay as
    // they are, only the last extension goes ("bridge.v2.dat" gives "bridge.v2"), and a path that
    // ends in a separator or is only a drive or a server gives an empty stem.
    for (const Case& c : cases) EXPECT_EQ(source_file_stem(c.source), c.stem) << c.source;
}
