/*
 * Creates a throwaway SQLite project in its own temporary folder and sets it up through the
 * model's own schema, guard and view functions. handle() exposes the raw connection under the Poco
 * session for the anchors, and exec() runs SQL text on it, throwing on failure. The destructor
 * drops cached statements, closes the session and deletes the folder.
 */
#include "scratch_project.h"

#include <random>
#include <stdexcept>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"
#include "tessarin/model/fea/storage/sql_guard.h"

namespace storage_bench {

namespace {

std::filesystem::path make_dir() {
    std::random_device random;
    // A random number in the folder name keeps concurrent or leftover projects apart.
    auto dir = std::filesystem::temp_directory_path() / ("storage_bench_" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

Poco::Data::Session open(const std::string& filename) {
    Poco::Data::SQLite::Connector::registerConnector();
    // The third argument is the session's connection timeout in seconds.
    return Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, filename, 60);
}

}  // namespace

ScratchProject::ScratchProject()
    : dir(make_dir()), filename((dir / "project.db").string()), session(open(filename)) {
    // Foreign keys are switched on before the schema and rows are created, so every insert below
    // is checked against them.
    exec("PRAGMA foreign_keys = true");
    tessarin::model::fea::install_sql_guard(session);
    tessarin::model::fea::recreate_schema(session);
    exec("INSERT INTO designcase_info (name, creator, date) VALUES ('default', 'system', 'Mon, 01.01.2024 00:00:00')");
    tessarin::model::fea::create_node_views(session);
}

ScratchProject::~ScratchProject() {
    // Cached statements are cleared before the session closes, so none outlives its connection.
    statements.clear();
    session.close();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ignored);
}

sqlite3* ScratchProject::handle() {
    return Poco::Data::SQLite::Utility::dbHandle(session);
}

void ScratchProject::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec may leave the message null, so a fixed text stands in for it.
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text + ": " + sql);
    }
}

}  // namespace storage_bench
