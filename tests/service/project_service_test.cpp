// What the per-project service adds around the database building blocks:
// opening a project file, building a new one whole, refusing a file that is
// not a project, and the reset routine behind `clear`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>

#include "qor/log/capture.h"
#include "qor/rpc4/errors.h"
#include "temp_dir.h"
#include "tessarin/model/fea/service/project_service_impl.h"

namespace tessarin::model::fea {
namespace {

namespace fs = std::filesystem;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

// A connection of the test's own, to see what the service committed.
Poco::Data::Session look_at(const std::string& file) {
    // Registers the connector on each call, so this helper does not depend on anything else having
    // registered it.
    Poco::Data::SQLite::Connector::registerConnector();
    return Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file);
}

std::vector<std::string> names_of(Poco::Data::Session& session, const std::string& type) {
    std::vector<std::string> names;
    // The LIKE filter leaves out SQLite's own objects, such as sqlite_sequence, so the names cover
    // only the schema the service made. Ordering by name lets the vectors be compared directly.
    session << "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
        Poco::Data::Keywords::useRef(type), into(names), now;
    return names;
}

int count_rows(Poco::Data::Session& session, const std::string& table) {
    int rows = 0;
    // The table name is pasted into the SQL text because placeholders cannot stand for
    // identifiers. The callers here pass only fixed table names.
    session << "SELECT COUNT(*) FROM " + table, into(rows), now;
    return rows;
}

std::vector<std::string> design_case_names(Project_Service_Impl& service) {
    DesignCaseInfoReply reply;
    service.get_designcase({}, reply);
    std::vector<std::string> names;
    // Joins name and creator so that one string compares both, e.g. "default/system".
    for (const auto& info : reply.dc_infos) names.push_back(info.name + "/" + info.creator);
    return names;
}

std::vector<std::string> folder_contents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The order of directory_iterator is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as raw bytes, used both to detect any change and to cut a truncated
    // copy.
    return {std::istreambuf_iterator<char>(in), {}};
}

void make_project(const std::string& file) {
    // Builds the file by constructing a temporary service, which is destroyed at the end of the
    // statement.
    Project_Service_Impl(0, file);
}

TEST(ProjectService, NewFileIsInitialisedCompletelyAndAloneInItsFolder) {
    test::TempDir dir;
    const std::string file = dir / "new.db";
    // The capture collects records only while it lives, so it must exist before the service for
    // the constructor's lines to be seen.
    qor::log::capture log;

    Project_Service_Impl service(0, file);

    // The second record tells whether the file existed before the service opened it.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Project_Service_Impl", file + ": exists=0"}));
    // Nothing but the finished file may remain, such as a temporary file used while building.
    EXPECT_EQ(folder_contents(dir.path), std::vector<std::string>{"new.db"}) << "an unfinished file stayed behind";
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
    auto other = look_at(file);
    // 17 tables, the same set that the own.db case below lists as missing.
    EXPECT_EQ(names_of(other, "table").size(), 17u);
    EXPECT_EQ(names_of(other, "view"),
              (std::vector<std::string>{"node_displacement_demo", "node_rotation_demo",
                                        "node_supporting_force_demo", "node_supporting_moment_demo"}));
    std::string vendor, product;
    int major = -1, minor = -1, revision = -1;
    other << "SELECT vendor, product, major_version, minor_version, revision FROM db_info", into(vendor),
        into(product), into(major), into(minor), into(revision), now;
    EXPECT_EQ(vendor, "Tessarin AG");
    EXPECT_EQ(product, "FEA Model Database");
    // Schema version 0.0.11 as stored in the single db_info row.
    EXPECT_EQ(std::vector<int>({major, minor, revision}), std::vector<int>({0, 0, 11}));
    EXPECT_EQ(count_rows(other, "db_info"), 1);
}

TEST(ProjectService, ExistingProjectIsTakenAsItIs) {
    test::TempDir dir;
    const std::string file = dir / "a.db";
    make_project(file);
    {
        auto other = look_at(file);
        // Written through a second connection before the service opens the file: one entity row
        // and one dropped view. The service must keep both exactly as they are.
        other << "INSERT INTO entity (number, type) VALUES (7, 1)", now;
        other << "DROP VIEW node_rotation_demo", now;
    }
    qor::log::capture log;

    Project_Service_Impl service(2, file);

    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Project_Service_Impl", file + ": exists=1"}));
    EXPECT_EQ(service.id(), "tessarin.model.fea.Project_Service:2");
    EXPECT_EQ(service.filename, file);
    EXPECT_EQ(service.project_name, "a");
    auto other = look_at(file);
    EXPECT_EQ(count_rows(other, "entity"), 1);
    // Four views are made at creation; one was dropped above and must not be made again.
    EXPECT_EQ(names_of(other, "view").size(), 3u) << "views are not made again on opening";
}

// Such files used to open as projects, and every call on them failed later.
TEST(ProjectService, FileThatIsNotAProjectIsRefusedAndLeftAsItIs) {
    test::TempDir dir;
    const std::string project = dir / "project.db";
    make_project(project);
    // Half of these bytes make the truncated file.
    const std::string whole = bytes_of(project);
    const auto sqlite_file = [&](const std::string& name, const std::string& sql) {
        auto session = look_at(dir / name);
        session << sql, now;
    };
    // Five kinds of non-project: an empty file, non-SQLite text, half of a real project, a SQLite
    // file with only its own table, and a real project missing one table.
    std::ofstream(dir / "empty.db").flush();
    std::ofstream(dir / "text.db") << std::string(5000, 'x');
    std::ofstream(dir / "truncated.db", std::ios::binary) << whole.substr(0, whole.size() / 2);
    sqlite_file("own.db", "CREATE TABLE own (x INTEGER)");
    fs::copy_file(project, dir / "no_quad.db");
    sqlite_file("no_quad.db", "DROP TABLE quad");

    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"empty.db", "not a project file: the file is empty"},
        {"text.db", "not a project file: not a SQLite database"},
        {"truncated.db", "not a project file: damaged SQLite database (database disk image is malformed)"},
        {"own.db",
         "not a project file: missing tables db_info, db_log, designcase_info, material, cross_section, entity, "
         "node, beam, quad, loadcase_info, node_result, beam_result, view, flow, access_info, access_title, "
         "beam_reinf_result"},
        {"no_quad.db", "not a project file: missing table quad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / c.name;
        const std::string before = bytes_of(file);
        // The modification time is checked as well as the bytes, so even a write that restores the
        // same content would be caught.
        const auto changed = fs::last_write_time(file);
        try {
            Project_Service_Impl service(0, file);
            ADD_FAILURE() << "opened";
        } catch (const qor::rpc4::Unprocessable& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_EQ(bytes_of(file), before);
        EXPECT_EQ(fs::last_write_time(file), changed);
    }
    // Refusing a file leaves no side files, such as journals, in the folder.
    EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"empty.db", "no_quad.db", "own.db",
                                                                   "project.db", "text.db", "truncated.db"}));
}

// A build cut short must leave nothing that a later open would take for a
// project. Here the file size limit stops SQLite halfway through the schema.
TEST(ProjectService, NewFileWhoseBuildFailsLeavesNothingBehind) {
    test::TempDir dir;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of a killed test
    // process.
    const auto saved_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 KiB is enough for SQLite to start the file but not to finish the schema.
    small.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_ANY_THROW(Project_Service_Impl(0, dir / "new.db"));
    // The limit and the handler are restored straight after the attempt, so later files in the
    // suite can grow freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);

    // Neither the target name nor any temporary file remains, and a second build under the same
    // name then succeeds.
    EXPECT_TRUE(folder_contents(dir.path).empty());
    Project_Service_Impl service(0, dir / "new.db");
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
}

TEST(ProjectService, UnfinishedFilesOfTheNameAreRemovedWhenItIsBuilt) {
    test::TempDir dir;
    // Leftovers named ".new.db.new-<suffix>", and their "-journal" files, belong to builds of
    // new.db. The one for other.db must survive.
    for (const std::string name : {".new.db.new-a1B2c3", ".new.db.new-a1B2c3-journal", ".other.db.new-x9Y8z7"})
        std::ofstream(dir / name) << "left by a killed server";

    Project_Service_Impl service(0, dir / "new.db");

    EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{".other.db.new-x9Y8z7", "new.db"}));
    // The leftover file itself cannot be opened as a project.
    EXPECT_THROW(Project_Service_Impl(1, dir / ".other.db.new-x9Y8z7"), qor::rpc4::Forbidden);
}

TEST(ProjectService, FileThatCannotBeOpenedLeavesNoServiceBehind) {
    test::TempDir dir;
    // The folder "missing" does not exist, so the open fails. Reusing id 0 right after shows that
    // the failed service released its id.
    EXPECT_ANY_THROW(Project_Service_Impl(0, dir / "missing/a.db"));
    EXPECT_NO_THROW(Project_Service_Impl(0, dir / "a.db"));  // the id was given back
}

// The service does not wait out the login timeout for a folder that does not
// exist, but callers must see the failure the SQL library gives for it.
TEST(ProjectService, FileInAMissingFolderFailsAsTheLibraryFails) {
    test::TempDir dir;
    const std::string file = dir / "missing/a.db";
    // Returns the dynamic type name and display text of the Poco exception thrown, so the
    // service's failure can be compared with the library's.
    const auto failure = [](const std::function<void()>& open) -> std::pair<std::string, std::string> {
        try {
            open();
        } catch (const Poco::Exception& e) {
            return {typeid(e).name(), e.displayText()};
        }
        return {"nothing thrown", ""};
    };
    Poco::Data::SQLite::Connector::registerConnector();
    // Opens the library directly with a one-second login timeout, giving the reference failure.
    const auto library = failure([&] { Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file, 1); });
    const auto service = failure([&] { Project_Service_Impl(0, file); });
    EXPECT_EQ(service, library);
    EXPECT_EQ(service.first, typeid(Poco::Data::ConnectionFailedException).name());
}

// A sink ends a record at a line break: unescaped, a name could forge a line.
TEST(ProjectService, FileNameIsLoggedWithItsControlCharactersEscaped) {
    test::TempDir dir;
    qor::log::capture log;
    // The name holds a line feed and a carriage return. The log must carry them as the
    // two-character escapes, so the forged "exists=1" cannot become a record of its own.
    Project_Service_Impl service(0, dir / "a\nforged: exists=1\r.db");
    EXPECT_EQ(log.texts().back(), dir / "a\\nforged: exists=1\\r.db" + ": exists=0");
}

TEST(ProjectService, ClearWithSchemaResetGivesTheStateOfANewFile) {
    test::TempDir dir;
    Project_Service_Impl service(0, dir / "a.db");
    AddDesignCaseInfoRequest second;
    second.name = "second";
    AddDesignCaseInfoReply added;
    service.add_designcase(second, added);
    ASSERT_EQ(added.id, 2);
    look_at(dir / "a.db") << "CREATE VIEW own_view AS SELECT 1", now;

    ClearProjectRequest request;  // reset_schema by default
    request.clear_results = true;
    GenericReply reply;
    // Pre-filled so that the test sees that a successful clear leaves the error field alone.
    reply.error = "untouched";
    service.clear(request, reply);

    EXPECT_EQ(reply.error, "untouched");
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
    service.add_designcase(second, added);
    // The second design case was removed, and a new one gets id 2 again, so the id sequence is
    // reset too.
    EXPECT_EQ(added.id, 2);  // ids start again
    auto other = look_at(dir / "a.db");
    // The four views made at creation plus own_view: the reset keeps views that already existed.
    EXPECT_EQ(names_of(other, "view").size(), 5u);  // views made before stay
    EXPECT_EQ(count_rows(other, "db_info"), 1);
}

TEST(ProjectService, ClearWithoutSchemaResetEmptiesOnlyTheChosenGroups) {
    test::TempDir dir;
    Project_Service_Impl service(0, dir / "a.db");
    {
        auto other = look_at(dir / "a.db");
        other << "INSERT INTO entity (number, type) VALUES (1, 1)", now;
        other << "INSERT INTO node (number, x, y, z) VALUES (1, 0, 0, 0)", now;
    }

    ClearProjectRequest request;
    request.reset_schema = false;
    request.clear_structure = true;
    GenericReply reply;
    service.clear(request, reply);

    auto other = look_at(dir / "a.db");
    EXPECT_EQ(count_rows(other, "entity"), 0);
    // The node row survives because finite elements were not chosen.
    EXPECT_EQ(count_rows(other, "node"), 1);
    // Design cases are not part of the structure group.
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
}

}  // namespace
}  // namespace tessarin::model::fea
