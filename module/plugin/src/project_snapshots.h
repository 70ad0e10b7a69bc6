// How the server's routes for whole project files reach the projects: for a
// snapshot the project is found, or opened, by the manager as a client's
// `open` would (but never made), and copied by its own service
// (Project_Service_Impl::begin_snapshot); a file that arrives is checked and
// placed as project_arrival.h tells; a removal goes through the manager,
// which closes the project first. Names follow the rules of `open`.
#pragma once

#include "qor/rpc4/file_snapshots.h"

namespace tessarin::model::fea {

class ProjectSnapshots final : public qor::rpc4::FileSnapshots {
public:
    // Finds or opens the project as the manager's `open` does, with the same
    // rules for the name, but never makes the file: one removed after the
    // route saw it is NotFound, not a new empty project.
    std::string service_for(const std::string& name) override;
    std::unique_ptr<qor::rpc4::SnapshotCopy> begin(void* service, const std::filesystem::path& target) override;
    std::filesystem::path begin_arrival(const std::string& name) override;
    void place(const std::filesystem::path& arrival, const std::string& name) override;
    void remove(const std::string& name) override;
};

}  // namespace tessarin::model::fea
