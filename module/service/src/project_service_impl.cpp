#include "tessarin/model/fea/service/project_service_impl.h"

#include <filesystem>
#include <stdexcept>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/service/clear_tables.h"
#include "tessarin/model/fea/service/project_name.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"
#include "tessarin/model/fea/storage/sql_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

namespace {

// The SQL library's own default, passed explicitly so that a changed default
// cannot change how long a busy project file is waited for.
constexpr std::size_t kLoginTimeoutSeconds = 60;

// A file in a folder that does not exist can never be opened, yet the SQL
// library keeps trying until the login timeout, and every caller of the
// manager would wait a minute for that failure. It is raised at once, as the
// library raises it in the end.
void fail_at_once_without_folder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code unreadable;
    if (!folder.empty() && !std::filesystem::is_directory(folder, unreadable)) {
        throw Poco::Data::ConnectionFailedException("Can't open DB file: unable to open database file");
    }
}

void register_sqlite_connector() {
    static const bool registered = (Poco::Data::SQLite::Connector::registerConnector(), true);
    (void)registered;
}

}  // namespace

Project_Service_Impl::Project_Service_Impl(std::size_t index, const std::string& filename)
    : Project_Service(Project_Metadata::GlobalInstanceID + ":" + std::to_string(index)),
      filename(filename),
      instance_id_(id()) {
    QOR_LOG(qor::log::info) << "Project_Service_Impl";
    // Asked before the session opens, because opening creates a missing file.
    const bool existed = std::filesystem::exists(std::filesystem::path(filename));

    fail_at_once_without_folder(filename);
    register_sqlite_connector();
    session = std::make_unique<Poco::Data::Session>(Poco::Data::SQLite::Connector::KEY, filename,
                                                    kLoginTimeoutSeconds);
    if (!session->isConnected()) throw std::runtime_error("Could not open database: " + filename);
    install_sql_guard(*session);
    project_name = project_name_of(filename);

    // SQLite enforces foreign keys per connection, so every opening asks again.
    *session << "PRAGMA foreign_keys = true", now;
    QOR_LOG(qor::log::info) << filename << ": exists=" << (existed ? 1 : 0);

    if (!existed) initialise_new_file();
}

void Project_Service_Impl::initialise_new_file() {
    try {
        reset_database(std::nullopt);
    } catch (...) {
        // Left behind, the file would be opened later as an existing project
        // without its tables. It is ours to remove: opening created it.
        try {
            statements_.clear();
            session->close();
        } catch (...) {
            // The failure that matters is the one being passed on.
        }
        std::error_code kept;
        std::filesystem::remove(filename, kept);
        throw;
    }
}

void Project_Service_Impl::reset_database(const std::optional<ClearProjectRequest>& request) {
    if (request && !request->reset_schema) {
        clear_tables(*session, *request);
        return;
    }
    recreate_schema(*session);

    // Through the service's own operation, so that the default design case is
    // stored exactly like any other.
    AddDesignCaseInfoRequest default_case;
    default_case.name = "default";
    default_case.creator = "system";
    AddDesignCaseInfoReply created;
    add_designcase(std::move(default_case), created);
    if (created.id != 1) throw std::runtime_error("Creation of default design case failed");

    create_node_views(*session);
}

}  // namespace tessarin::model::fea
