/*
 * Runs the project manager. The constructor reads the connection limit and clears out projects
 * left unfinished. Then open, open_existing and remove each normalise the path, wait under the
 * mutex until no other thread holds that path in opening_, claim it, and do their file work with
 * the mutex released. An OpeningPath gives the claim back on every exit, throws included, and
 * wakes the waiters, which then find the registered service or do the work themselves. Entries are
 * only ever appended, so the index a service is made with stays its position.
 */
#include "tessarin/model/fea/manager/project_manager_service_impl.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "qor/app/module_settings.h"
#include "qor/log/escaped.h"
#include "qor/log/global_log.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"
#include "tessarin/model/fea/service/unfinished_projects.h"

namespace tessarin::model::fea {

namespace {

constexpr std::size_t kDefaultMaxOpenProjects = 256;

// The whole setting must be a decimal number above zero. "0", "-1", "12 " or "12k" throw
// std::invalid_argument, which escapes from the constructor, so the manager is never made.
std::size_t max_open_projects() {
    const auto setting = qor::app::module_setting("max-open-projects");
    if (!setting) return kDefaultMaxOpenProjects;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(setting->data(), setting->data() + setting->size(), value);
    if (error != std::errc() || end != setting->data() + setting->size() || value == 0)
        throw std::invalid_argument("max-open-projects must be a positive number, not \"" + *setting + "\"");
    return value;
}

// Nothing is being built yet, so every unfinished project in the folder was
// left by a server that died while building it.
void remove_unfinished_projects() {
    // Without a "projects" setting, no folder is cleaned.
    const auto folder = qor::app::module_setting("projects");
    if (!folder) return;
    for (const auto& removed : remove_unfinished_projects_in(*folder)) {
        QOR_LOG(qor::log::info) << "ProjectManager_Service_Impl: removed the unfinished project "
                                << qor::log::escape_control_characters(removed.string());
    }
}

}  // namespace

// Each open_path or remove that claims a path in opening_ makes one of these right after, so the
// claim is given back however the work ends.
class ProjectManager_Service_Impl::OpeningPath {
public:
    OpeningPath(ProjectManager_Service_Impl& manager, std::filesystem::path path)
        : manager_(manager), path_(std::move(path)) {}
    ~OpeningPath() {
        {
            std::lock_guard lock(manager_.mutex_);
            manager_.opening_.erase(path_);
        }
        // notify_all, because waiters on different paths share one condition variable and each
        // must recheck its own path.
        manager_.opening_done_.notify_all();
    }

    OpeningPath(const OpeningPath&) = delete;
    OpeningPath& operator=(const OpeningPath&) = delete;

private:
    ProjectManager_Service_Impl& manager_;
    const std::filesystem::path path_;
};

ProjectManager_Service_Impl::ProjectManager_Service_Impl()
    : ProjectManager_Service(ProjectManager_Metadata::GlobalInstanceID),
      open_connection_limit_(std::make_shared<OpenConnectionLimit>(max_open_projects())) {
    QOR_LOG(qor::log::info) << "Starting ProjectManager_Service_Impl";
    remove_unfinished_projects();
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
    reply.instance_id = open_path(std::filesystem::path(request.filename).lexically_normal(), true);
}

std::string ProjectManager_Service_Impl::open_existing(const std::string& filename) {
    return open_path(std::filesystem::path(filename).lexically_normal(), false);
}

std::string ProjectManager_Service_Impl::open_path(const std::filesystem::path& path, bool create) {
    {
        std::unique_lock lock(mutex_);
        opening_done_.wait(lock, [&] { return !opening_.count(path); });
        // A registered path returns its id at once, for both open and open_existing, without
        // looking at the file. Removed projects are no longer in project_index and so fall through
        // to a fresh open.
        if (const auto known = project_index.find(path); known != project_index.end())
            return projects.at(known->second).service->id();
        // Claiming the path makes later callers for it wait at the line above until this open
        // ends.
        opening_.insert(path);
    }
    const OpeningPath under_way(*this, path);

    // Looked at only now: a removal of the file may have been under way.
    std::error_code unreadable;
    // symlink_status does not follow links, so a dangling link still counts as present. When the
    // status cannot be read, exists sees no file and NotFound is thrown.
    if (!create && !std::filesystem::exists(std::filesystem::symlink_status(path, unreadable)))
        throw qor::rpc4::NotFound("Unknown project: " + qor::rpc4::without_projects_folder(path.string()));
    // If this throws, nothing has been registered, and the OpeningPath above gives the claim back.
    ProjectFile file = open_project_file(path.string());

    // The index is taken only now, so that a file that cannot be opened leaves
    // no trace and its index is offered again.
    std::lock_guard lock(mutex_);
    // With three entries already present, for example, the new service gets index 3 and is
    // appended at position 3.
    const std::size_t index = projects.size();
    auto service = std::make_shared<Project_Service_Impl>(index, path.string(), std::move(file),
                                                          open_connection_limit_);
    // Reserving before the map entry is made keeps a failed allocation from leaving project_index
    // naming a position that push_back never filled.
    projects.reserve(projects.size() + 1);
    project_index.emplace(path, index);
    projects.push_back({std::move(service), path});
    return projects.back().service->id();
}

void ProjectManager_Service_Impl::list_(tessarin::model::ListProjectRequest,
                                        tessarin::model::ProjectList& reply) {
    std::lock_guard lock(mutex_);
    // Projects appear in the order of their first open; removed ones are skipped but keep their
    // place.
    for (const ProjectEntry& entry : projects) {
        if (entry.removed) continue;
        tessarin::model::ProjectEntry listed;
        listed.instance_id = entry.service->id();
        listed.filename = entry.path.string();
        reply.projects.push_back(std::move(listed));
    }
}

void ProjectManager_Service_Impl::remove(const std::string& filename) {
    const std::filesystem::path path = std::filesystem::path(filename).lexically_normal();
    std::optional<std::size_t> index;
    std::shared_ptr<Project_Service_Impl> service;
    {
        std::unique_lock lock(mutex_);
        // The path is claimed even when no project is open under it, so concurrent opens of the
        // name wait until the file is gone.
        opening_done_.wait(lock, [&] { return !opening_.count(path); });
        if (const auto known = project_index.find(path); known != project_index.end()) {
            index = known->second;
            service = projects.at(known->second).service;
        }
        opening_.insert(path);
    }
    const OpeningPath under_way(*this, path);

    if (service) {
        // The entry is unlinked and marked removed only after the service is closed, and the claim
        // keeps opens of this path from running in between.
        qor::rpc4::Registry::global().run(service->id(), [&](void*) { service->close_for_good(); });
        std::lock_guard lock(mutex_);
        project_index.erase(path);
        projects.at(*index).removed = true;
    }
    std::error_code error;
    // This overload does not throw. False with an error set means the file could not be removed;
    // false with no error means there was no such file, reported as NotFound.
    if (!std::filesystem::remove(path, error)) {
        if (error) throw std::system_error(error, "Cannot remove " + path.string());
        throw qor::rpc4::NotFound("Unknown project: " + qor::rpc4::without_projects_folder(path.string()));
    }
    // Closed cleanly, the project left no journal; one left by a crash
    // would otherwise be rolled back into the next file of this name.
    std::filesystem::remove(path.string() + "-journal", error);
    QOR_LOG(qor::log::info) << "ProjectManager_Service_Impl: removed "
                            << qor::log::escape_control_characters(path.string());
}

}  // namespace tessarin::model::fea
