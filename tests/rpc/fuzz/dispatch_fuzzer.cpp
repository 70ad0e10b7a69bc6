// Request bodies as a remote caller could send them, through the dispatch of
// every operation of a project and of the manager's listing: decoding (Simple
// JSON, or Compact Binary with the marshalling header the caller wrote), the
// operation itself on a scratch project, and encoding its reply. Whatever the
// bytes, a call must end in a reply or an rpc4::Error, never in a crash or a
// sanitizer's report.
//
// Input: byte 0 picks the operation (in declaration order, the manager's
// list_ after the project's), bit 0 of byte 1 the protocol (0 Simple JSON,
// 1 Compact Binary); the rest is the request body.
#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "project_manager_types.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"
#include "tessarin/model/fea/manager/project_manager_service_impl.h"

namespace {

namespace fea = tessarin::model::fea;
using qor::rpc4::Protocol;
using qor::rpc4::Registry;

struct Target {
    std::string service;
    std::string operation;
};

// One project in a folder of its own, opened through the manager as a client
// would open it, and the operations a request can reach.
class ScratchProject {
public:
    ScratchProject() : folder_(std::filesystem::temp_directory_path() / ("fea-dispatch-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_);
        qor::rpc4::set_path_policy({folder_, false});
        Registry::global().activate(manager_.id());

        const std::string reply = Registry::global().call(manager_.id(), "open", R"({"filename": "scratch.db"})",
                                                          Protocol::simple_json, {});
        const std::string project = reply.substr(reply.find(fea::Project_Metadata::GlobalInstanceID));
        const std::string id = project.substr(0, project.find('"'));
        for (const auto& listing : Registry::global().list())
            if (listing.id == id)
                for (const auto& operation : listing.descriptor->operations) targets_.push_back({id, operation.name});
        targets_.push_back({manager_.id(), "list_"});
    }

    ~ScratchProject() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const Target& target(std::uint8_t selector) const { return targets_[selector % targets_.size()]; }

private:
    std::filesystem::path folder_;
    fea::ProjectManager_Service_Impl manager_;
    std::vector<Target> targets_;
};

}  // namespace

// Every operation logs; writing the lines is not what is tested here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchProject project;
    if (size < 2) return 0;
    const Target& target = project.target(data[0]);
    const Protocol protocol = (data[1] & 1) ? Protocol::compact_binary : Protocol::simple_json;
    const std::string_view payload(reinterpret_cast<const char*>(data) + 2, size - 2);
    try {
        Registry::global().call(target.service, target.operation, payload, protocol, {});
    } catch (const qor::rpc4::Error&) {
        // What the caller would receive as an error reply.
    }
    return 0;
}
