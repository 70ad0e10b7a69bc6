/*
 * Checks project_name_of against a table of file names. The name is the last path element with
 * only its final extension removed, so "bridge.v2.db" keeps "bridge.v2" and "dir.d/file" ignores
 * the dot in the folder. A trailing dot is dropped, ".db" gives an empty name, and "." and ".."
 * stay as they are.
 */
#include <string>

#include <gtest/gtest.h>

#include "tessarin/model/fea/service/project_name.h"

using tessarin::model::fea::project_name_of;

namespace {

struct NameCase {
    std::string filename;
    std::string expected;
};

class ProjectNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProjectNameTest, IsTheLastElementWithoutItsExtension) {
    EXPECT_EQ(project_name_of(GetParam().filename), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectNameTest,
                         ::testing::Values(NameCase{"/data/projects/a.db", "a"},
                                           NameCase{"a.db", "a"},
                                           NameCase{"bridge.v2.db", "bridge.v2"},
                                           NameCase{"/data/noext", "noext"},
                                           NameCase{"dir.d/file", "file"},
                                           NameCase{"trailing.", "trailing"},
                                           NameCase{".db", ""},
                                           NameCase{".", "."},
                                           NameCase{"/data/..", ".."},
                                           NameCase{"", ""}));

}  // namespace
