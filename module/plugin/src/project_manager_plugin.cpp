#include "tessarin/model/fea/plugin/project_manager_plugin.h"

#include "project_snapshots.h"
#include "qor/rpc4/registry.h"
#include "tessarin/model/fea/plugin/error_text.h"

namespace tessarin::model::fea {

namespace {

// The manager's base registers it inactive, since calls must not reach it
// while it is being built; once built it is complete, and callable. It takes
// calls side by side and locks what it must itself, so that an open waiting on
// the file system holds up no other.
void make_callable(ProjectManager_Service_Impl& manager) {
    qor::rpc4::Registry::global().activate(manager.id(), qor::rpc4::Calls::concurrent);
}

void register_again(ProjectManager_Service_Impl& manager) {
    qor::rpc4::Registry::global().add(manager.id(), static_cast<ProjectManager_Service*>(&manager),
                                      ProjectManager_Service_descriptor());
    make_callable(manager);
}

}  // namespace

ProjectManagerPlugin::~ProjectManagerPlugin() { stop(); }

// The registry holds one service per id and every manager has the same id,
// while the successor must exist before its predecessor goes. So the running
// manager gives up its entry while the successor is built (and takes it back
// if that fails), and the successor registers again once the predecessor's
// destructor has removed the shared id. The host does not serve calls while
// it starts the plug-in.
void ProjectManagerPlugin::start() {
    qor::rpc4::Registry::global().set_error_text(&error_text);
    if (!service) {
        service = std::make_unique<ProjectManager_Service_Impl>();
        make_callable(*service);
        qor::rpc4::Registry::global().set_file_snapshots(std::make_shared<ProjectSnapshots>());
        return;
    }
    qor::rpc4::Registry::global().remove(service->id());
    std::unique_ptr<ProjectManager_Service_Impl> successor;
    try {
        successor = std::make_unique<ProjectManager_Service_Impl>();
    } catch (...) {
        register_again(*service);
        throw;
    }
    service.swap(successor);
    successor.reset();
    register_again(*service);
}

void ProjectManagerPlugin::stop() {
    // The snapshots' code lives in this module, which may be unloaded next.
    if (service) qor::rpc4::Registry::global().set_file_snapshots(nullptr);
    // Detached first, so the member is empty while the service shuts down.
    std::unique_ptr<ProjectManager_Service_Impl> stopping = std::move(service);
    stopping.reset();
    // The reading lives in this module's code, which the host may unload next.
    qor::rpc4::Registry::global().set_error_text(nullptr);
}

std::shared_ptr<qor::app::IService> make_project_manager_plugin() {
    return std::make_shared<ProjectManagerPlugin>();
}

}  // namespace tessarin::model::fea
