/*
 * Checks how resolve_project_path maps a requested name to a path under a projects folder. Each
 * fixture test builds a fresh tree in the temp folder. The tree holds regular files, a FIFO, a
 * socket and links of several kinds. The test resolves names through the resolve helper, which
 * turns a thrown Error into its ErrorKind, and compares each outcome with the expected one. The
 * last test reads and sets the process-wide policy, then puts the old policy back.
 */
#include "qor/rpc4/path_policy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "qor/rpc4/errors.h"
#include "socket_file.h"

namespace {

namespace fs = std::filesystem;
using qor::rpc4::ErrorKind;
using qor::rpc4::PathPolicy;
using qor::rpc4::resolve_project_path;

// What resolving a name ends in: the path, or the kind of refusal.
using Outcome = std::variant<std::string, ErrorKind>;

// Renders an outcome for a failure message. A mismatch then shows either the resolved path in
// quotes or the refusal's kind name, rather than a bare variant.
std::string describe(const Outcome& outcome) {
    if (const auto* path = std::get_if<std::string>(&outcome)) return "path \"" + *path + "\"";
    return std::string("refused as ") + qor::rpc4::kind_name(std::get<ErrorKind>(outcome));
}

// <tmp>/projects holds the projects: a regular file, a folder, a FIFO, a
// socket, and links of every sort, some leaving for <tmp>/outside.
class PathPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the pid and the test name, so concurrent test processes and
        // different tests get separate trees. remove_all first clears whatever an interrupted
        // earlier run left there.
        root = fs::temp_directory_path() /
               ("rpc_path_policy_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        projects = root / "projects";
        fs::create_directories(projects / "sub");
        fs::create_directories(root / "outside");
        std::ofstream(projects / "a.db") << "x";
        std::ofstream(root / "outside" / "x.db") << "x";
        // ASSERT stops SetUp here if the FIFO cannot be made. Without that, the fifo.db cases
        // would quietly test a missing file instead.
        ASSERT_EQ(mkfifo((projects / "fifo.db").c_str(), 0600), 0);
        tessarin::test::make_socket_file(projects / "socket.db");
        // Relative targets such as "a.db" are resolved against the folder holding the link, which
        // is projects. Absolute targets point straight out to <tmp>/outside.
        const auto link = [&](const fs::path& target, const std::string& name) {
            fs::create_symlink(target, projects / name);
        };
        fs::create_directory_symlink(root / "outside", projects / "escape");
        fs::create_directory_symlink(projects / "sub", projects / "inner");
        link("a.db", "link_in.db");
        link(root / "outside" / "x.db", "link_out.db");
        // dangling_out.db and dangling_in.db point at files that do not exist, one beyond the
        // folder and one inside it. The expected outcomes differ between them, so the policy has
        // to judge a link by where it would lead even when nothing is there.
        link(root / "outside" / "new.db", "dangling_out.db");
        link("missing.db", "dangling_in.db");
        // chain_out.db leaves the folder only through a second link. loop.db points at itself, so
        // following it never ends in a file.
        link("dangling_out.db", "chain_out.db");
        link("../outside/missing/", "dangling_folder");
        link("loop.db", "loop.db");
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds a fresh PathPolicy on each call, so a test can choose allow_any per name. Only
    // qor::rpc4::Error is turned into an outcome; any other exception still fails the test.
    Outcome resolve(const std::string& name, bool allow_any = false) {
        try {
            return resolve_project_path(name, PathPolicy{projects, allow_any});
        } catch (const qor::rpc4::Error& e) {
            return e.kind();
        }
    }
    // Expected outcome for an accepted name: the name joined to projects and lexically normalised,
    // so "sub/../a.db" becomes <projects>/a.db. Links are not followed here, which is why
    // inner/a.db and link_in.db are expected under their own names.
    Outcome inside(const std::string& name) { return (projects / name).lexically_normal().string(); }

    fs::path root;
    fs::path projects;
};

TEST_F(PathPolicyTest, ResolvesNamesInsideTheFolderAndRefusesTheRest) {
    using namespace std::string_literals;
    const Outcome forbidden = ErrorKind::forbidden;
    const Outcome unprocessable = ErrorKind::unprocessable;
    // Names that would land outside projects, lexically or after following links, are forbidden.
    // Names that stay inside but end in a slash, or name a folder, a FIFO, a socket, a dangling
    // link or a looping link, are unprocessable. A name that does not exist yet is accepted, even
    // inside folders that do not exist yet. The s suffix keeps the embedded NUL and the climbing
    // part after it in the name passed on.
    const struct {
        std::string name;
        Outcome expected;
    } cases[] = {
        {"a.db", inside("a.db")},
        {"new.db", inside("new.db")},
        {"sub/a.db", inside("sub/a.db")},
        {"new/deeper/a.db", inside("new/deeper/a.db")},
        {"sub/../a.db", inside("a.db")},
        {"./a.db", inside("a.db")},
        {"inner/a.db", inside("inner/a.db")},
        {"link_in.db", inside("link_in.db")},
        {"", ""s},
        // outside the folder, lexically or through links
        {"..", forbidden},
        {"../a.db", forbidden},
        {"a/../../b", forbidden},
        {"sub/../../outside/x.db", forbidden},
        {(root / "outside" / "x.db").string(), forbidden},
        {"/etc/passwd", forbidden},
        {"escape/x.db", forbidden},
        {"escape/new.db", forbidden},
        {"escape", forbidden},
        {"link_out.db", forbidden},
        {"dangling_out.db", forbidden},
        {"chain_out.db", forbidden},
        {"dangling_folder/x.db", forbidden},
        {"a.db\0/../../x"s, forbidden},
        // inside, but not something a project can be
        {".", unprocessable},
        {"sub", unprocessable},
        {"sub/", unprocessable},
        {"new/", unprocessable},
        {"inner", unprocessable},
        {"fifo.db", unprocessable},
        {"socket.db", unprocessable},
        {"dangling_in.db", unprocessable},
        {"loop.db", unprocessable},
    };
    // SCOPED_TRACE tags each failure with its name, so a failing row can be told apart from the
    // others in the table.
    for (const auto& c : cases) {
        SCOPED_TRACE("name: " + c.name);
        const Outcome outcome = resolve(c.name);
        EXPECT_EQ(outcome, c.expected) << describe(outcome);
    }
}

// With allow_any_path the name comes back exactly as given, neither normalised nor made absolute,
// even when it leads outside. A folder outside, a FIFO, /dev/null and a link dangling outside are
// still unprocessable.
TEST_F(PathPolicyTest, AllowAnyPathKeepsNamesButStillRefusesWhatIsNotAFile) {
    for (const std::string& name :
         {std::string("a.db"), std::string("../a.db"), (root / "outside" / "x.db").string(), std::string("escape/x.db")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolve(name, true), Outcome(name));
    }
    for (const fs::path& path : {root / "outside", projects / "fifo.db", fs::path("/dev/null"),
                                projects / "dangling_out.db"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(resolve(path.string(), true), Outcome(ErrorKind::unprocessable));
    }
}

// The messages carry the name as requested, not the resolved path. The wording varies with the
// kind of file found there.
TEST_F(PathPolicyTest, RefusalsNameTheRequestedPathAndWhatItIs) {
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"../a.db", "Path outside the projects folder: ../a.db"},
        {"sub", "Not a regular file (a folder): sub"},
        {"fifo.db", "Not a regular file (a FIFO): fifo.db"},
        {"socket.db", "Not a regular file (a socket): socket.db"},
        {"dangling_in.db", "Link to a missing file: dangling_in.db"},
        {"sub/", "Not a file name: sub/"},
    };
    for (const auto& c : cases) {
        try {
            resolve_project_path(c.name, PathPolicy{projects, false});
            // ADD_FAILURE records a name that was accepted without leaving the loop, so every row
            // is still checked.
            ADD_FAILURE() << c.name << " not refused";
        } catch (const qor::rpc4::Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Works on the process-wide policy, whose default folder is the relative path projects, so an
// absolute path like /tmp/x.db is forbidden until allow_any_path is turned on.
TEST(PathPolicySetting, DefaultsToTheProjectsFolderAndCanAllowAnyPath) {
    const PathPolicy policy = qor::rpc4::path_policy();
    EXPECT_EQ(policy.projects_folder, fs::path("projects"));
    EXPECT_FALSE(policy.allow_any_path);
    EXPECT_THROW(resolve_project_path("/tmp/x.db"), qor::rpc4::Forbidden);

    qor::rpc4::set_path_policy(PathPolicy{"projects", true});
    EXPECT_EQ(resolve_project_path("/tmp/x.db"), "/tmp/x.db");
    // Putting the original policy back keeps later tests in the same process from inheriting
    // allow_any_path.
    qor::rpc4::set_path_policy(policy);
}

}  // namespace
