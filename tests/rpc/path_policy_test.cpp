#include "qor/rpc4/path_policy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "qor/rpc4/errors.h"

namespace {

namespace fs = std::filesystem;
using qor::rpc4::PathPolicy;
using qor::rpc4::resolve_project_path;

// <tmp>/projects holds the projects, with two links: "escape" to a folder
// beside it and "inner" to a subfolder of its own.
class PathPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("rpc_path_policy_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        projects = root / "projects";
        fs::create_directories(projects / "sub");
        fs::create_directories(root / "outside");
        fs::create_directory_symlink(root / "outside", projects / "escape");
        fs::create_directory_symlink(projects / "sub", projects / "inner");
    }
    void TearDown() override { fs::remove_all(root); }

    // The resolved path, or nothing when the name is refused.
    std::optional<std::string> resolve(const std::string& name, bool allow_any = false) {
        try {
            return resolve_project_path(name, PathPolicy{projects, allow_any});
        } catch (const qor::rpc4::Forbidden&) {
            return std::nullopt;
        }
    }
    std::string inside(const std::string& name) { return (projects / name).lexically_normal().string(); }

    fs::path root;
    fs::path projects;
};

TEST_F(PathPolicyTest, ResolvesNamesInsideTheFolderAndRefusesTheRest) {
    using namespace std::string_literals;
    const std::string absolute = (root / "outside" / "x.db").string();
    const struct {
        std::string name;
        std::optional<std::string> expected;
    } cases[] = {
        {"a.db", inside("a.db")},
        {"sub/a.db", inside("sub/a.db")},
        {"new/deeper/a.db", inside("new/deeper/a.db")},
        {"sub/../a.db", inside("a.db")},
        {"./a.db", inside("a.db")},
        {".", inside(".")},
        {"inner/a.db", inside("inner/a.db")},
        {"", ""},
        {"..", std::nullopt},
        {"../a.db", std::nullopt},
        {"a/../../b", std::nullopt},
        {"sub/../../outside/x.db", std::nullopt},
        {absolute, std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"escape/x.db", std::nullopt},
        {"escape", std::nullopt},
        {"a.db\0/../../x"s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name: " + c.name);
        EXPECT_EQ(resolve(c.name), c.expected);
    }
}

TEST_F(PathPolicyTest, AllowAnyPathPassesNamesThroughUnchanged) {
    for (const std::string name : {"a.db", "../a.db", "/tmp/x.db", "escape/x.db"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolve(name, true), name);
    }
}

TEST_F(PathPolicyTest, RefusalNamesTheRequestedPath) {
    try {
        resolve_project_path("../a.db", PathPolicy{projects, false});
        FAIL() << "not refused";
    } catch (const qor::rpc4::Forbidden& e) {
        EXPECT_STREQ(e.what(), "Path outside the projects folder: ../a.db");
    }
}

TEST(PathPolicySetting, DefaultsToTheProjectsFolderAndCanAllowAnyPath) {
    const PathPolicy policy = qor::rpc4::path_policy();
    EXPECT_EQ(policy.projects_folder, fs::path("projects"));
    EXPECT_FALSE(policy.allow_any_path);
    EXPECT_THROW(resolve_project_path("/tmp/x.db"), qor::rpc4::Forbidden);

    qor::rpc4::set_path_policy(PathPolicy{"projects", true});
    EXPECT_EQ(resolve_project_path("/tmp/x.db"), "/tmp/x.db");
    qor::rpc4::set_path_policy(policy);
}

}  // namespace
