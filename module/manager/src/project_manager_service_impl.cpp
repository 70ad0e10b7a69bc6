#include "tessarin/model/fea/manager/project_manager_service_impl.h"

#include <stdexcept>

#include "qor/log/global_log.h"

namespace tessarin::model::fea {

ProjectManager_Service_Impl::ProjectManager_Service_Impl()
    : ProjectManager_Service(ProjectManager_Metadata::GlobalInstanceID) {
    QOR_LOG(qor::log::info) << "Starting ProjectManager_Service_Impl";
}

ProjectManager_Service_Impl::~ProjectManager_Service_Impl() {
    QOR_LOG(qor::log::info) << "Stopping ProjectManager_Service_Impl";
    // Services that nobody else holds close their sessions here.
    projects.clear();
    QOR_LOG(qor::log::info) << "Stopped ProjectManager_Service_Impl";
}

void ProjectManager_Service_Impl::open(tessarin::model::OpenProjectRequest request,
                                       tessarin::model::OpenProjectResponse& reply) {
    if (request.filename.empty()) throw std::runtime_error("Missing property: filename");
    const std::filesystem::path path = std::filesystem::path(request.filename).lexically_normal();

    if (const auto known = project_index.find(path); known != project_index.end()) {
        reply.instance_id = projects.at(known->second).service->id();
        return;
    }

    // The service is built before either container changes, so a file that
    // cannot be opened leaves no trace and its index is offered again.
    const std::size_t index = projects.size();
    auto service = std::make_shared<Project_Service_Impl>(index, path.string());
    projects.reserve(projects.size() + 1);
    project_index.emplace(path, index);
    projects.push_back({std::move(service), path});
    reply.instance_id = projects.back().service->id();
}

void ProjectManager_Service_Impl::list_(tessarin::model::ListProjectRequest,
                                        tessarin::model::ProjectList& reply) {
    for (const ProjectEntry& entry : projects) {
        tessarin::model::ProjectEntry listed;
        listed.instance_id = entry.service->id();
        listed.filename = entry.path.string();
        reply.projects.push_back(std::move(listed));
    }
}

}  // namespace tessarin::model::fea
