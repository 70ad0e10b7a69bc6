// add_finite_elements through the whole request path (HTTP transport,
// registry, dispatch, Compact Binary codec, the module loaded as the server
// loads it) beside the same call made in process.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "call_errors.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "qor/app/module_loader.h"
#include "qor/rpc4/http_server.h"
#include "qor/rpc4/path_policy.h"
#include "rpc_client.h"
#include "sample_data.h"
#include "scratch_project.h"
#include "storage_cases.h"
#include "tessarin/model/fea/model/finite_elements.h"
#include "typed_call.h"

namespace storage_bench {

namespace {

namespace fea = tessarin::model::fea;

// The plug-in started and served over loopback HTTP, with one open project.
class ServedProject {
public:
    // The folder name carries a number from std::random_device. The folder is created and handed
    // to set_path_policy before the plug-in is loaded and started. Only then is the HTTP server
    // made and the project opened through it, so bench.db is opened under that policy.
    ServedProject()
        : projects_(std::filesystem::temp_directory_path() /
                    ("storage_bench_http_" + std::to_string(std::random_device()()))) {
        std::filesystem::create_directories(projects_);
        qor::rpc4::set_path_policy({projects_, false});
        plugin_ = qor::app::load_service(FEA_MODULE_PATH, "fea_project_manager");
        plugin_->start();
        server_ = std::make_unique<qor::rpc4::HttpServer>(qor::rpc4::ServerOptions{});
        // The client waits up to ten minutes for a call, so a million-node add_finite_elements is
        // not cut off by the client's own timeout.
        client_ = std::make_unique<feactl::RpcClient>(
            feactl::Endpoint{"http://127.0.0.1:" + std::to_string(server_->port()), ""}, std::chrono::minutes(10));
        tessarin::model::OpenProjectRequest open;
        open.filename = "bench.db";
        // The instance id that open returns on the global project manager is the address that
        // every later call() uses.
        project_ = feactl::call<tessarin::model::OpenProjectResponse>(
                       *client_, fea::ProjectManager_Metadata::GlobalInstanceID, "open", open)
                       .instance_id;
    }

    // Teardown runs in reverse order of construction. The client goes first, and the server is
    // stopped before the plug-in, so no request reaches a stopped plug-in. The error_code overload
    // of remove_all keeps the destructor from throwing when the folder cannot be removed.
    ~ServedProject() {
        client_.reset();
        server_->stop();
        server_.reset();
        plugin_->stop();
        std::error_code ignored;
        std::filesystem::remove_all(projects_, ignored);
    }

    // The body is already Compact Binary, encoded during preparation. The reply text is discarded.
    void call(const std::string& operation, const std::string& compact_binary) {
        client_->call(project_, operation, "application/x-bond-compact-binary", compact_binary);
    }

private:
    std::filesystem::path projects_;
    std::shared_ptr<qor::app::IService> plugin_;
    std::unique_ptr<qor::rpc4::HttpServer> server_;
    std::unique_ptr<feactl::RpcClient> client_;
    std::string project_;
};

// Exact millions print as "M"; any other count is cut to whole thousands. For example, 1000000
// gives "1M", 250000 gives "250k" and 1500 gives "1k". In both lambdas, starting the project or
// server, building the mesh and encoding it happen before the work is returned, so the timing does
// not include them.
Case finite_elements_over_http(int nodes) {
    Case c;
    const std::string count =
        nodes % 1000000 ? std::to_string(nodes / 1000) + "k" : std::to_string(nodes / 1000000) + "M";
    c.name = "add_finite_elements " + count + " nodes over HTTP, CB v1";
    c.goal = 0.7;
    c.anchor = [=] {
        auto project = std::make_shared<ScratchProject>();
        auto request = std::make_shared<fea::AddFiniteElements>(mesh(nodes, 0, 0));
        return [=] {
            tessarin::GenericReply reply;
            // The request is moved into the call, so each prepared work can run only once.
            fea::add_finite_elements(project->context(), std::move(*request), reply);
        };
    };
    c.operation = [=] {
        auto served = std::make_shared<ServedProject>();
        auto body = std::make_shared<std::string>(
            feactl::encode(mesh(nodes, 0, 0), feactl::Encoding::compact_binary_v1));
        return [=] { served->call("add_finite_elements", *body); };
    };
    return c;
}

}  // namespace

std::vector<Case> http_cases(double scale) {
    // The node count is scale times a million, floored at 1000. For example, scale 0.01 gives
    // 10000 and scale 0.0001 gives 1000.
    return {finite_elements_over_http(std::max(1000, int(1000000 * scale)))};
}

}  // namespace storage_bench
