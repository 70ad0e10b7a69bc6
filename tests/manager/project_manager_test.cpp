// The project manager on its own: identity of projects by normalised path,
// indices in order of first opening, the listing, failed opens, opens at once,
// and what it does at its start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qor/app/module_settings.h"
#include "qor/log/capture.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/registry.h"
#include "temp_dir.h"
#include "tessarin/model/fea/manager/project_manager_service_impl.h"

namespace tessarin::model::fea {
namespace {

// Instance ids are this prefix followed by the project's index in decimal, so the first project
// opened is kProject + "0".
const std::string kProject = "tessarin.model.fea.Project_Service:";

// Each test gets its own temporary folder and manager; the helpers reduce open and list_ to the
// one field the tests compare.
class ProjectManagerTest : public ::testing::Test {
protected:
    // Only the filename is set on the request; any exception from the manager's open reaches the
    // caller, which the failure tests rely on.
    std::string open(const std::string& filename) {
        OpenProjectRequest request;
        request.filename = filename;
        OpenProjectResponse reply;
        manager.open(request, reply);
        return reply.instance_id;
    }

    std::vector<ProjectEntry> listed() {
        ProjectList list;
        manager.list_({}, list);
        return list.projects;
    }

    test::TempDir dir;  // outlives the manager and its open files
    ProjectManager_Service_Impl manager;
};

TEST_F(ProjectManagerTest, SamePathTwiceSharesOneServiceAndIsNotOpenedAgain) {
    const std::string first = open(dir / "a.db");
    // The capture starts after the first open, so it sees only the second; having no log line at
    // all is taken to mean the file was not opened again.
    qor::log::capture log;
    EXPECT_EQ(open(dir / "a.db"), first);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(ProjectManagerTest, NamesThatNormaliseAlikeShareOneService) {
    const std::string id = open(dir / "a.db");
    // The folder sub is never created in this test, so these names can only match a.db if
    // normalising them does not need sub to exist.
    for (const std::string& name : {dir / "./a.db", dir / "sub/../a.db", dir / "sub/./../a.db"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(name), id);
    }
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(ProjectManagerTest, NewFilesGetIndicesInOrderAndAreListedSo) {
    // Indices follow the order of first opening, not the names: b.db, opened first, gets 0.
    EXPECT_EQ(open(dir / "b.db"), kProject + "0");
    EXPECT_EQ(open(dir / "sub/../a.db"), kProject + "1");
    EXPECT_EQ(open(dir / "c.db"), kProject + "2");

    // Each path is listed in its normalised form, so the second entry is dir / a.db rather than
    // the name it was opened by; the third field is empty for every entry.
    const std::vector<ProjectEntry> expected = {
        {kProject + "0", dir / "b.db", ""},
        {kProject + "1", dir / "a.db", ""},
        {kProject + "2", dir / "c.db", ""},
    };
    EXPECT_EQ(listed(), expected);
}

TEST_F(ProjectManagerTest, EmptyFileNameIsRefused) {
    // Opening one project first lets the final count show that the refused open neither added nor
    // dropped an entry.
    open(dir / "a.db");
    try {
        open("");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Missing property: filename");
    }
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(ProjectManagerTest, FailedOpenLeavesNoTraceAndKeepsTheIndex) {
    // Its parent folder, missing, is never created, so this open fails.
    const std::string missing = dir / "missing/x.db";
    EXPECT_ANY_THROW(open(missing));
    EXPECT_TRUE(listed().empty());
    // The failed open did not use up index 0.
    EXPECT_EQ(open(dir / "b.db"), kProject + "0");
    EXPECT_ANY_THROW(open(missing));  // tried again, not remembered
    EXPECT_EQ(open(dir / "c.db"), kProject + "1");
}

// The removed project's entry stays, refusing calls, so indexes never move;
// the name opens as a new project afterwards.
TEST_F(ProjectManagerTest, RemovalClosesTheProjectForGoodAndFreesTheName) {
    const std::string first = open(dir / "a.db");
    const std::string kept = open(dir / "b.db");
    qor::rpc4::Registry::global().activate(first);
    // Removal finds a.db under a name that is not normalised, and deletes the file itself.
    manager.remove(dir / "sub/../a.db");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.db"));
    EXPECT_EQ(listed(), (std::vector<ProjectEntry>{{kept, dir / "b.db", ""}}));
    // A second removal of the same path finds nothing and throws NotFound.
    EXPECT_THROW(manager.remove(dir / "a.db"), qor::rpc4::NotFound);

    // Indices 0 and 1 stay taken, so reopening the freed name gets index 2 and makes the file
    // again.
    EXPECT_EQ(open(dir / "a.db"), kProject + "2");
    EXPECT_TRUE(std::filesystem::exists(dir / "a.db"));
    EXPECT_EQ(listed().size(), 2u);
}

// The snapshot route's open: a file that is not there, or no longer, is
// not made.
TEST_F(ProjectManagerTest, OpenExistingNeverMakesAFile) {
    EXPECT_THROW(manager.open_existing(dir / "a.db"), qor::rpc4::NotFound);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.db"));
    const std::string id = open(dir / "a.db");
    // For a name that is already open, it returns the same id as open, after normalising.
    EXPECT_EQ(manager.open_existing(dir / "./a.db"), id);
    qor::rpc4::Registry::global().activate(id);
    manager.remove(dir / "a.db");
    EXPECT_THROW(manager.open_existing(dir / "a.db"), qor::rpc4::NotFound);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.db"));
}

// Without waiting for the first, each would build the file, and the second
// would register another service on the same path.
TEST_F(ProjectManagerTest, OpensOfOneNewNameAtOnceShareOneProject) {
    constexpr int kThreads = 8;
    std::vector<std::string> ids(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Exceptions are caught and their text is stored in place of the id, because one
            // leaving a thread's function would call std::terminate; a failure then shows up as a
            // mismatch in the comparison below.
            try {
                ids[i] = open(dir / "same.db");
            } catch (const std::exception& e) {
                ids[i] = e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // Every thread gets index 0, so exactly one project was made for the name.
    EXPECT_EQ(ids, std::vector<std::string>(kThreads, kProject + "0"));
    EXPECT_EQ(listed().size(), 1u);
}

TEST(ProjectManagerStart, RemovesTheUnfinishedProjectsOfTheFolder) {
    test::TempDir dir;
    // Files are left in the folder and in a subfolder; only the two names containing .new- are
    // expected to be gone afterwards, while sub/.c.db stays.
    std::filesystem::create_directory(dir.path / "sub");
    for (const std::string name : {".a.db.new-q1w2e3", "sub/.b.db.new-r4t5y6-journal", "sub/.c.db"})
        std::ofstream(dir / name) << "left behind";
    // The settings must be in place before construction, since the clean-up happens in the
    // constructor; they are reset afterwards so later tests see none.
    qor::app::set_module_settings({{"projects", dir.path.string()}});
    qor::log::capture log;

    ProjectManager_Service_Impl manager;

    qor::app::set_module_settings({});
    EXPECT_FALSE(std::filesystem::exists(dir / ".a.db.new-q1w2e3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "sub/.b.db.new-r4t5y6-journal"));
    EXPECT_TRUE(std::filesystem::exists(dir / "sub/.c.db"));
    EXPECT_EQ(log.texts().size(), 3u) << "one line for the start, one per file removed";
}

TEST(ProjectManagerStart, RefusesAMaximumOfOpenProjectsThatIsNotAPositiveNumber) {
    // 0 and -1 are not positive, ten is not a number, and 10 with a trailing space is refused too,
    // so the whole value must parse.
    for (const std::string value : {"0", "-1", "ten", "10 "}) {
        SCOPED_TRACE(value);
        qor::app::set_module_settings({{"max-open-projects", value}});
        EXPECT_THROW(ProjectManager_Service_Impl(), std::invalid_argument);
    }
    qor::app::set_module_settings({});
}

TEST(ProjectManagerLifetime, DestructionLogsAndReleasesItsProjects) {
    test::TempDir dir;
    auto manager = std::make_unique<ProjectManager_Service_Impl>();
    OpenProjectRequest request;
    request.filename = dir / "a.db";
    OpenProjectResponse reply;
    manager->open(request, reply);
    qor::rpc4::Registry::global().activate(reply.instance_id);

    qor::log::capture log;
    manager.reset();

    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Stopping ProjectManager_Service_Impl",
                                                     "Stopped ProjectManager_Service_Impl"}));
    // Once its manager is gone, the project's id no longer answers a call through the global
    // registry.
    EXPECT_THROW(qor::rpc4::Registry::global().call(reply.instance_id, "count", "{}",
                                                    qor::rpc4::Protocol::simple_json, {}),
                 qor::rpc4::NotFound);
}

}  // namespace
}  // namespace tessarin::model::fea
