/*
 * Receives a project file from elsewhere in two steps. begin_project_arrival checks the name and
 * creates an empty unfinished file beside the target. place_arrived_project checks that file on a
 * connection of its own, then renames it into place without ever replacing anything.
 */
#include "tessarin/model/fea/service/project_arrival.h"

#include "move_into_place.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "tessarin/model/fea/service/unfinished_projects.h"
#include "tessarin/model/fea/storage/open_project_connection.h"
#include "tessarin/model/fea/storage/project_file_fault.h"

namespace tessarin::model::fea {

namespace fs = std::filesystem;

namespace {

qor::rpc4::Conflict taken(const std::string& filename) {
    return qor::rpc4::Conflict("A project file of that name exists: " + qor::rpc4::without_projects_folder(filename));
}

}  // namespace

fs::path begin_project_arrival(const std::string& filename) {
    const fs::path file(filename);
    if (!file.has_filename()) throw qor::rpc4::Unprocessable("not a project file: not a file name");
    if (is_unfinished_project(file)) throw qor::rpc4::Forbidden("Name reserved for projects being built");
    // symlink_status, not status, so a dangling link at the name also counts as taken.
    if (fs::exists(fs::symlink_status(file))) throw taken(filename);
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    return create_unfinished_project(file);
}

void place_arrived_project(const fs::path& arrival, const std::string& filename) {
    {
        // The session ends with this block, before the file is moved.
        const auto session = open_project_connection(arrival.string());
        auto fault = project_file_fault(*session);
        // The quick check runs only when all tables are present, so a single fault is reported.
        if (!fault) fault = quick_check_fault(*session);
        if (fault) throw qor::rpc4::Unprocessable("not a project file: " + *fault);
    }
    if (!move_into_place(arrival, filename)) throw taken(filename);
}

}  // namespace tessarin::model::fea
