// How the server's snapshot route reaches a project: the project is found,
// or opened, by the manager exactly as a client's `open` would, and copied
// by its own service (Project_Service_Impl::begin_snapshot).
#pragma once

#include "qor/rpc4/file_snapshots.h"

namespace tessarin::model::fea {

class ProjectSnapshots final : public qor::rpc4::FileSnapshots {
public:
    // Calls the manager's `open` through the registry, so that the name is
    // checked as for any open and the call waits its turn with the others.
    std::string service_for(const std::string& name, const qor::rpc4::PeerInfo& peer) override;
    std::unique_ptr<qor::rpc4::SnapshotCopy> begin(void* service, const std::filesystem::path& target) override;
};

}  // namespace tessarin::model::fea
