#include "tessarin/model/fea/service/project_file.h"

#include <filesystem>

#include <Poco/Data/DataException.h>

#include "move_into_place.h"
#include "qor/rpc4/errors.h"
#include "tessarin/model/fea/service/project_schema.h"
#include "tessarin/model/fea/service/unfinished_projects.h"
#include "tessarin/model/fea/storage/open_project_connection.h"
#include "tessarin/model/fea/storage/project_file_fault.h"

namespace tessarin::model::fea {

namespace fs = std::filesystem;
using Poco::Data::Keywords::now;

namespace {

// As the SQL library fails on a file in a folder that does not exist, only
// at once.
void fail_without_folder(const fs::path& file) {
    std::error_code unreadable;
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), unreadable))
        throw Poco::Data::ConnectionFailedException("Can't open DB file: unable to open database file");
}

ProjectFile open_existing(const std::string& filename) {
    auto session = open_project_connection(filename);
    if (auto fault = project_file_fault(*session)) throw qor::rpc4::Unprocessable("not a project file: " + *fault);
    return {std::move(session), true};
}

// Until it is renamed into place, the file is of no use after a crash, so its
// commits need not reach the disk one by one: the whole file is synced once,
// before the rename (move_into_place).
void build(const fs::path& unfinished) {
    const std::string path = unfinished.string();
    const std::string no_name;  // nothing is logged while the project has no service yet
    const auto session = open_project_connection(path);
    *session << "PRAGMA synchronous = OFF", now;
    *session << "PRAGMA journal_mode = MEMORY", now;
    create_project_schema({no_name, path, no_name, *session});
}

ProjectFile create(const std::string& filename) {
    const fs::path file(filename);
    fail_without_folder(file);
    remove_unfinished_projects_of(file);
    const fs::path unfinished = create_unfinished_project(file);
    try {
        build(unfinished);
        if (!move_into_place(unfinished, file)) {
            fs::remove(unfinished);
            return open_existing(filename);
        }
    } catch (...) {
        std::error_code kept;
        fs::remove(unfinished, kept);
        fs::remove(unfinished.string() + "-journal", kept);
        throw;
    }
    return {open_project_connection(filename), false};
}

}  // namespace

ProjectFile open_project_file(const std::string& filename) {
    if (!fs::path(filename).has_filename()) throw qor::rpc4::Unprocessable("not a project file: not a file name");
    if (is_unfinished_project(filename)) throw qor::rpc4::Forbidden("Name reserved for projects being built");
    switch (fs::status(filename).type()) {
        case fs::file_type::not_found: return create(filename);
        case fs::file_type::regular: return open_existing(filename);
        default: throw qor::rpc4::Unprocessable("not a project file: not a regular file");
    }
}

}  // namespace tessarin::model::fea
