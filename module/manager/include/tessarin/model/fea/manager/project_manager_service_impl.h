// The front door of the module: opens project database files and keeps one
// per-project service per distinct file path for as long as it lives.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "project_service_services.h"
#include "tessarin/model/fea/service/project_service_impl.h"
#include "tessarin/model/fea/storage/open_connection_limit.h"

namespace tessarin::model::fea {

// Final because the base destructor is not virtual: the plug-in deletes
// through this type.
//
// Calls may come from several threads at once (the plug-in activates the
// manager for concurrent calls): opening a file can wait on the file system
// (a file another program has locked, a large file to check), and that must
// not hold up the opens of other files. So the slow part of an open runs
// outside the lock, which is taken only to look a path up and to register the
// result; opens of one path wait for the first of them.
class ProjectManager_Service_Impl final : public ProjectManager_Service {
public:
    // Reads the module settings "max-open-projects" (default 256), and
    // "projects", the folder in which it removes the unfinished projects that
    // a killed server left behind.
    ProjectManager_Service_Impl();
    ~ProjectManager_Service_Impl();

    // A project is known by its lexically normalised path, so names that
    // differ only by "." or "dir/.." share one service; the file system is not
    // consulted (no links resolved, no case folding).
    void open(tessarin::model::OpenProjectRequest request, tessarin::model::OpenProjectResponse& reply) override;
    void list_(tessarin::model::ListProjectRequest request, tessarin::model::ProjectList& reply) override;

    // The service of the project file `filename` (a path as `open`
    // receives it), as `open` finds or opens it, but never made: NotFound
    // when there is no such file, also when it was removed while this waited.
    // For the server's snapshot route; the caller activates the service.
    std::string open_existing(const std::string& filename);

    // Removes the project file `filename` (a path as `open` receives it),
    // for the server's removal route. Where the project is open, its service
    // is first closed for good between its calls (Registry::run): the call in
    // flight finishes, later calls on its id are refused, and its entry stays
    // (unlisted) so that no index moves; a later `open` of the name is the
    // open of a new file. Opens of the name wait until the file is gone.
    // Throws NotFound when there is no such file.
    void remove(const std::string& filename);

private:
    struct ProjectEntry {
        std::shared_ptr<Project_Service_Impl> service;
        std::filesystem::path path;
        bool removed = false;  // its file is gone, and it is no longer in project_index
    };

    std::string open_path(const std::filesystem::path& path, bool create);

    // The open of `path` is under way on this thread until the object goes.
    class OpeningPath;

    // Shared with every project service, which may outlive the manager.
    const std::shared_ptr<OpenConnectionLimit> open_connection_limit_;

    // Guards the three containers below.
    std::mutex mutex_;
    // Signalled when an open leaves `opening_`.
    std::condition_variable opening_done_;
    // Paths whose open is under way outside the lock.
    std::set<std::filesystem::path> opening_;
    // Invariants: entries are only appended, so a project's index (its
    // position here, and the end of its service id) never changes; every
    // entry of project_index names a position inside projects.
    std::vector<ProjectEntry> projects;
    std::map<std::filesystem::path, std::size_t> project_index;  // path::compare, element by element
};

}  // namespace tessarin::model::fea
