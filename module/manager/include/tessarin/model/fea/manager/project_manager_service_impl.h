// The front door of the module: opens project database files and keeps one
// per-project service per distinct file path for as long as it lives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "project_service_services.h"
#include "tessarin/model/fea/service/project_service_impl.h"

namespace tessarin::model::fea {

// Final because the base destructor is not virtual: the plug-in deletes
// through this type.
class ProjectManager_Service_Impl final : public ProjectManager_Service {
public:
    ProjectManager_Service_Impl();
    ~ProjectManager_Service_Impl();

    // A project is known by its lexically normalised path, so names that
    // differ only by "." or "dir/.." share one service; the file system is not
    // consulted (no links resolved, no case folding).
    void open(tessarin::model::OpenProjectRequest request, tessarin::model::OpenProjectResponse& reply) override;
    void list_(tessarin::model::ListProjectRequest request, tessarin::model::ProjectList& reply) override;

private:
    struct ProjectEntry {
        std::shared_ptr<Project_Service_Impl> service;
        std::filesystem::path path;
    };

    // Invariants: entries are only appended, so a project's index (its
    // position here, and the end of its service id) never changes; every
    // entry of project_index names a position inside projects.
    std::vector<ProjectEntry> projects;
    std::map<std::filesystem::path, std::size_t> project_index;  // path::compare, element by element
};

}  // namespace tessarin::model::fea
