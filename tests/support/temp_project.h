// A fresh project file in a temporary folder, initialised as the service
// initialises a new file: the SQL guard, all tables, the version row, the
// default design case 1 and the node views, with foreign keys enforced.
// Operations under test get it through context(); the folder goes away with
// the object.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin/model/fea/storage/schema_recreation.h"
#include "tessarin/model/fea/storage/sql_guard.h"
#include "tessarin/model/fea/storage/statement_cache.h"

namespace tessarin::test {

class TempProject {
public:
    TempProject()
        : dir(make_dir()), filename((dir / "project.db").string()), session(open(filename)) {
        using Poco::Data::Keywords::now;
        model::fea::install_sql_guard(session);
        session << "PRAGMA foreign_keys = true", now;
        model::fea::recreate_schema(session);
        session << "INSERT INTO designcase_info (name, creator, date) "
                   "VALUES ('default', 'system', 'Mon, 01.01.2024 00:00:00')",
            now;
        model::fea::create_node_views(session);
    }

    ~TempProject() {
        statements.clear();
        session.close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    model::fea::ProjectContext context() { return {instance_id, filename, project_name, session, &statements}; }

    void exec(const std::string& sql) {
        using Poco::Data::Keywords::now;
        session << sql, now;
    }

    std::filesystem::path dir;
    std::string filename;
    std::string instance_id = "tessarin.model.fea.Project_Service:0";
    std::string project_name = "project";
    Poco::Data::Session session;
    model::fea::StatementCache statements;

private:
    static std::filesystem::path make_dir() {
        std::random_device random;
        auto dir = std::filesystem::temp_directory_path() /
                   ("fea_test_" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(dir);
        return dir;
    }

    static Poco::Data::Session open(const std::string& file) {
        Poco::Data::SQLite::Connector::registerConnector();
        return Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file, 60);
    }
};

}  // namespace tessarin::test
