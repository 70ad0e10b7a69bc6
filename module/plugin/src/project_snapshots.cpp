/*
 * Connects the registry's file snapshots to this module's services. Each service reaches the
 * module as a void pointer and is cast back to its implementation. Names are resolved to project
 * paths before the manager or the arrival helpers are called. A ProjectCopy owns one
 * DatabaseSnapshot and advances it one step per call on the project it was begun from.
 */
#include "project_snapshots.h"

#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"
#include "tessarin/model/fea/manager/project_manager_service_impl.h"
#include "tessarin/model/fea/service/project_arrival.h"
#include "tessarin/model/fea/service/project_service_impl.h"

namespace tessarin::model::fea {
namespace {

// `service` is the object a Project_Service registered, its base.
Project_Service_Impl& project_of(void* service) {
    // The pointer holds the registered base, so it must be cast to that base before dynamic_cast
    // can find the implementation, and any other service gives NotFound.
    auto* project = dynamic_cast<Project_Service_Impl*>(static_cast<Project_Service*>(service));
    if (!project) throw qor::rpc4::NotFound("Not a project service");
    return *project;
}

ProjectManager_Service_Impl& manager_of(void* service) {
    auto* manager = dynamic_cast<ProjectManager_Service_Impl*>(static_cast<ProjectManager_Service*>(service));
    if (!manager) throw qor::rpc4::NotFound("Not the project manager");
    return *manager;
}

class ProjectCopy final : public qor::rpc4::SnapshotCopy {
public:
    explicit ProjectCopy(std::unique_ptr<DatabaseSnapshot> snapshot) : snapshot_(std::move(snapshot)) {}
    // Passes on snapshot_step's result, which tells the registry whether more steps remain.
    bool step(void* service) override { return project_of(service).snapshot_step(*snapshot_); }

private:
    std::unique_ptr<DatabaseSnapshot> snapshot_;
};

}  // namespace

std::string ProjectSnapshots::service_for(const std::string& name) {
    const std::string filename = qor::rpc4::resolve_project_path(name);
    std::string id;
    // run calls the lambda on the manager's instance, which fills id.
    qor::rpc4::Registry::global().run(ProjectManager_Metadata::GlobalInstanceID,
                                      [&](void* service) { id = manager_of(service).open_existing(filename); });
    // As the library form of `open` does once the service is whole.
    qor::rpc4::Registry::global().activate(id);
    return id;
}

std::unique_ptr<qor::rpc4::SnapshotCopy> ProjectSnapshots::begin(void* service, const std::filesystem::path& target) {
    return std::make_unique<ProjectCopy>(project_of(service).begin_snapshot(target));
}

// Resolved like the other names, so the arrival path and place's target match for the same name.
std::filesystem::path ProjectSnapshots::begin_arrival(const std::string& name) {
    return begin_project_arrival(qor::rpc4::resolve_project_path(name));
}

void ProjectSnapshots::place(const std::filesystem::path& arrival, const std::string& name) {
    place_arrived_project(arrival, qor::rpc4::resolve_project_path(name));
}

// Through the registry, so that the manager is reached only while it takes
// calls, as for any of its operations.
void ProjectSnapshots::remove(const std::string& name) {
    const std::string filename = qor::rpc4::resolve_project_path(name);
    // An unknown or non-manager service at that id throws NotFound from manager_of.
    qor::rpc4::Registry::global().run(ProjectManager_Metadata::GlobalInstanceID,
                                      [&](void* service) { manager_of(service).remove(filename); });
}

}  // namespace tessarin::model::fea
