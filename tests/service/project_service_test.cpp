// What the per-project service adds around the database building blocks:
// opening a file, initialising a new one, taking an existing one as it is,
// and the reset routine behind `clear`.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <string>
#include <vector>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>

#include "qor/log/capture.h"
#include "temp_dir.h"
#include "tessarin/model/fea/service/project_service_impl.h"

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

std::vector<std::string> names_of(Poco::Data::Session& session, const std::string& type) {
    std::vector<std::string> names;
    session << "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
        Poco::Data::Keywords::useRef(type), into(names), now;
    return names;
}

int count_rows(Poco::Data::Session& session, const std::string& table) {
    int rows = 0;
    session << "SELECT COUNT(*) FROM " + table, into(rows), now;
    return rows;
}

std::vector<std::string> design_case_names(Project_Service_Impl& service) {
    DesignCaseInfoReply reply;
    service.get_designcase({}, reply);
    std::vector<std::string> names;
    for (const auto& info : reply.dc_infos) names.push_back(info.name + "/" + info.creator);
    return names;
}

TEST(ProjectService, NewFileIsInitialisedCompletely) {
    test::TempDir dir;
    const std::string file = dir / "new.db";
    qor::log::capture log;

    Project_Service_Impl service(0, file);

    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Project_Service_Impl", file + ": exists=0"}));
    EXPECT_EQ(names_of(*service.session, "table").size(), 17u);
    EXPECT_EQ(names_of(*service.session, "view"),
              (std::vector<std::string>{"node_displacement_demo", "node_rotation_demo",
                                        "node_supporting_force_demo", "node_supporting_moment_demo"}));
    std::string vendor, product;
    int major = -1, minor = -1, revision = -1;
    *service.session << "SELECT vendor, product, major_version, minor_version, revision FROM db_info",
        into(vendor), into(product), into(major), into(minor), into(revision), now;
    EXPECT_EQ(vendor, "Tessarin AG");
    EXPECT_EQ(product, "FEA Model Database");
    EXPECT_EQ(std::vector<int>({major, minor, revision}), std::vector<int>({0, 0, 11}));
    EXPECT_EQ(count_rows(*service.session, "db_info"), 1);
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});

    int foreign_keys = 0;
    *service.session << "PRAGMA foreign_keys", into(foreign_keys), now;
    EXPECT_EQ(foreign_keys, 1);
}

TEST(ProjectService, ExistingFileIsTakenAsItIs) {
    test::TempDir dir;
    const std::string file = dir / "a.db";
    {
        Poco::Data::SQLite::Connector::registerConnector();
        Poco::Data::Session session(Poco::Data::SQLite::Connector::KEY, file);
        session << "CREATE TABLE own (x INTEGER)", now;
    }
    qor::log::capture log;

    Project_Service_Impl service(2, file);

    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Project_Service_Impl", file + ": exists=1"}));
    EXPECT_EQ(names_of(*service.session, "table"), std::vector<std::string>{"own"});
    EXPECT_EQ(service.id(), "tessarin.model.fea.Project_Service:2");
    EXPECT_EQ(service.filename, file);
    EXPECT_EQ(service.project_name, "a");
}

TEST(ProjectService, FileThatCannotBeOpenedLeavesNoServiceBehind) {
    test::TempDir dir;
    EXPECT_ANY_THROW(Project_Service_Impl(0, dir / "missing/a.db"));
    EXPECT_NO_THROW(Project_Service_Impl(0, dir / "a.db"));  // the id was given back
}

// A new file whose initialisation fails must not stay behind: opened again,
// it would be taken as an existing project without its tables.
TEST(ProjectService, NewFileWhoseInitialisationFailsIsRemoved) {
    test::TempDir dir;
    const std::filesystem::path file = std::filesystem::path(dir / "new.db");
    // A folder where the rollback journal goes: the first write cannot begin.
    std::filesystem::create_directory(file.string() + "-journal");

    EXPECT_ANY_THROW(Project_Service_Impl(0, file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));

    std::filesystem::remove(file.string() + "-journal");
    Project_Service_Impl service(0, file.string());
    EXPECT_EQ(names_of(*service.session, "table").size(), 17u);
}

// The service does not wait out the login timeout for a folder that does not
// exist, but callers must see the failure the SQL library gives for it.
TEST(ProjectService, FileInAMissingFolderFailsAsTheLibraryFails) {
    test::TempDir dir;
    const std::string file = dir / "missing/a.db";
    const auto failure = [](const std::function<void()>& open) -> std::pair<std::string, std::string> {
        try {
            open();
        } catch (const Poco::Exception& e) {
            return {typeid(e).name(), e.displayText()};
        }
        return {"nothing thrown", ""};
    };
    Poco::Data::SQLite::Connector::registerConnector();
    const auto library = failure([&] { Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file, 1); });
    const auto service = failure([&] { Project_Service_Impl(0, file); });
    EXPECT_EQ(service, library);
    EXPECT_EQ(service.first, typeid(Poco::Data::ConnectionFailedException).name());
}

TEST(ProjectService, ClearWithSchemaResetGivesTheStateOfANewFile) {
    test::TempDir dir;
    Project_Service_Impl service(0, dir / "a.db");
    AddDesignCaseInfoRequest second;
    second.name = "second";
    AddDesignCaseInfoReply added;
    service.add_designcase(second, added);
    ASSERT_EQ(added.id, 2);
    *service.session << "CREATE VIEW own_view AS SELECT 1", now;

    ClearProjectRequest request;  // reset_schema by default
    request.clear_results = true;
    GenericReply reply;
    reply.error = "untouched";
    service.clear(request, reply);

    EXPECT_EQ(reply.error, "untouched");
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
    service.add_designcase(second, added);
    EXPECT_EQ(added.id, 2);  // ids start again
    EXPECT_EQ(names_of(*service.session, "view").size(), 5u);  // views made before stay
    EXPECT_EQ(count_rows(*service.session, "db_info"), 1);
}

TEST(ProjectService, ClearWithoutSchemaResetEmptiesOnlyTheChosenGroups) {
    test::TempDir dir;
    Project_Service_Impl service(0, dir / "a.db");
    *service.session << "INSERT INTO entity (number, type) VALUES (1, 1)", now;
    *service.session << "INSERT INTO node (number, x, y, z) VALUES (1, 0, 0, 0)", now;

    ClearProjectRequest request;
    request.reset_schema = false;
    request.clear_structure = true;
    GenericReply reply;
    service.clear(request, reply);

    EXPECT_EQ(count_rows(*service.session, "entity"), 0);
    EXPECT_EQ(count_rows(*service.session, "node"), 1);
    EXPECT_EQ(design_case_names(service), std::vector<std::string>{"default/system"});
}

}  // namespace
}  // namespace tessarin::model::fea
