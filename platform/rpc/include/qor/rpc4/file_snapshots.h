// Consistent copies of the files that services keep, taken while the
// services go on serving: the transport's snapshot route (see HttpServer)
// asks for them here, and the plug-in that keeps the files answers. The
// transport knows no service's type; what it holds of a service is the
// object it was registered with.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "qor/rpc4/peer_info.h"

namespace qor::rpc4 {

// One copy under way, of one service's file into one target file.
class SnapshotCopy {
public:
    virtual ~SnapshotCopy() = default;
    // Copies the next part; true once the target is a whole, consistent copy.
    // Each step runs on the service's queue, between its calls, so a large
    // file is copied while the calls that arrive meanwhile go on. `service`
    // is the object the service was registered with.
    virtual bool step(void* service) = 0;
};

class FileSnapshots {
public:
    virtual ~FileSnapshots() = default;
    // The instance id of the service that keeps the file a client names
    // `name`, in the words of the one that opens such files: the same rules
    // for the name (Forbidden outside the projects folder), and the file
    // opened when no service keeps it yet.
    virtual std::string service_for(const std::string& name, const PeerInfo& peer) = 0;
    // Starts a copy of that service's file into `target`, an empty file.
    // Runs on the service's queue.
    virtual std::unique_ptr<SnapshotCopy> begin(void* service, const std::filesystem::path& target) = 0;
};

}  // namespace qor::rpc4
