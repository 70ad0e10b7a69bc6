// The files that services keep, as whole files: consistent copies taken while
// the services go on serving, copies put back as new files, and files taken
// away. The transport's routes under /projects/ (see HttpServer) ask for them
// here, and the plug-in that keeps the files answers. The transport knows no
// service's type; what it holds of a service is the object it was registered
// with.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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
    // opened when no service keeps it yet, but never made (NotFound when it
    // is not there, also when it was removed after the route saw it).
    virtual std::string service_for(const std::string& name) = 0;
    // Starts a copy of that service's file into `target`, an empty file.
    // Runs on the service's queue.
    virtual std::unique_ptr<SnapshotCopy> begin(void* service, const std::filesystem::path& target) = 0;

    // A new, empty, hidden file beside the file a client names `name`, for a
    // copy of such a file to arrive in; the same rules for the name, and
    // Conflict when a file of that name is there already. Quick: it runs on
    // the transport's I/O threads.
    virtual std::filesystem::path begin_arrival(const std::string& name) = 0;
    // Makes the copy that arrived in `arrival` the file `name` once it has
    // been found whole and of the kind the services keep (Unprocessable
    // otherwise), unless a file of that name is there by then (Conflict);
    // never replaces one. The caller removes `arrival` afterwards, whatever
    // happened.
    virtual void place(const std::filesystem::path& arrival, const std::string& name) = 0;
    // Removes the file a client names `name` (NotFound when there is none),
    // after the service that keeps it, if any, has finished its calls in
    // flight and been closed for good: later calls on it are refused.
    virtual void remove(const std::string& name) = 0;
};

}  // namespace qor::rpc4
