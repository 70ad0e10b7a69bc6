// The plug-in the host starts and stops: starting brings up the project
// manager service, stopping takes it (and every project it opened) down.
#pragma once

#include <memory>

#include "qor/app/service.h"
#include "tessarin/model/fea/manager/project_manager_service_impl.h"

namespace tessarin::model::fea {

class ProjectManagerPlugin : public qor::app::IService {
public:
    ProjectManagerPlugin() = default;
    ~ProjectManagerPlugin() override;

    // Builds the manager and makes it callable. Replaces a running service:
    // the new one is built first, so a failure leaves the old one running,
    // reachable as before.
    void start() override;
    void stop() override;

private:
    std::unique_ptr<ProjectManager_Service_Impl> service;
};

// The factory behind the module's entry record.
std::shared_ptr<qor::app::IService> make_project_manager_plugin();

}  // namespace tessarin::model::fea
