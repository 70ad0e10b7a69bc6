// The module as the host uses it: loaded with dlopen, found through its entry
// record, started and stopped, with the log lines the host's log shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "project_manager_types.h"
#include "qor/app/module_loader.h"
#include "qor/log/capture.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"

namespace {

// The id the manager answers under in the global registry. list_projects reaches it by this id,
// with no handle from the plugin.
const std::string kManagerId = "tessarin.model.fea.ProjectManager_Service";
// The log texts of starting and stopping. The tests compare the captured log with them in order.
const std::string kStarting = "Starting ProjectManager_Service_Impl";
const std::string kStopping = "Stopping ProjectManager_Service_Impl";
const std::string kStopped = "Stopped ProjectManager_Service_Impl";

std::shared_ptr<qor::app::IService> load() { return qor::app::load_service(FEA_MODULE, "fea_project_manager"); }

// list_ of the manager through the registry, as a remote caller would.
tessarin::model::ProjectList list_projects() {
    // An empty JSON request is sent to list_ by id, and the JSON reply is deserialized into a
    // ProjectList. When no manager is registered, the call throws NotFound.
    const std::string reply =
        qor::rpc4::Registry::global().call(kManagerId, "list_", "{}", qor::rpc4::Protocol::simple_json, {});
    tessarin::model::ProjectList list;
    bond::SimpleJsonReader<bond::InputBuffer> reader(bond::InputBuffer(reply.data(), uint32_t(reply.size())));
    bond::Deserialize(reader, list);
    return list;
}

// A plugin that was never started logs nothing, even when stop is called before it is released.
TEST(Plugin, FactoryCreatesAStoppedPlugin) {
    qor::log::capture log;
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    plugin->stop();
    plugin.reset();
    EXPECT_TRUE(log.texts().empty());
}

TEST(Plugin, StartAndStopBringTheManagerUpAndDown) {
    qor::log::capture log;
    auto plugin = load();

    plugin->start();
    EXPECT_EQ(log.texts(), std::vector<std::string>{kStarting});
    // Callable once start has returned, without the host knowing its id.
    EXPECT_NO_THROW(list_projects());

    plugin->stop();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{kStarting, kStopping, kStopped}));
    EXPECT_THROW(list_projects(), qor::rpc4::NotFound);

    // A second stop on a stopped plugin adds no line, so exactly three lines remain after release.
    plugin->stop();
    plugin.reset();
    EXPECT_EQ(log.lines().size(), 3u);
}

// Starting is logged again before the old manager's Stopping and Stopped, so the new manager
// exists before the old one goes and the id keeps answering.
TEST(Plugin, SecondStartReplacesTheManagerAfterBuildingTheNewOne) {
    qor::log::capture log;
    auto plugin = load();
    plugin->start();

    plugin->start();

    EXPECT_EQ(log.texts(), (std::vector<std::string>{kStarting, kStarting, kStopping, kStopped}));
    EXPECT_NO_THROW(list_projects());  // the successor answers under the same id
    plugin->stop();
    EXPECT_THROW(list_projects(), qor::rpc4::NotFound);
}

TEST(Plugin, StartAfterStopCreatesAFreshManager) {
    // A per-process folder keeps concurrent runs apart. The registry's path policy is pointed at
    // it for the open call and restored at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("fea_plugin_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto saved = qor::rpc4::path_policy();
    qor::rpc4::set_path_policy({dir, true});
    auto plugin = load();
    plugin->start();
    qor::rpc4::Registry::global().call(kManagerId, "open", "{\"filename\": \"" + (dir / "a.db").string() + "\"}",
                                       qor::rpc4::Protocol::simple_json, {});
    EXPECT_EQ(list_projects().projects.size(), 1u);
    plugin->stop();

    // After a restart the manager has no open projects: the project opened before stop is not
    // carried over.
    plugin->start();
    EXPECT_TRUE(list_projects().projects.empty());
    plugin->stop();
    qor::rpc4::set_path_policy(saved);
    std::filesystem::remove_all(dir);
}

// Dropping the last reference to a started plugin logs the same stop lines as stop and takes the
// manager out of the registry.
TEST(Plugin, ReleasingAStartedPluginStopsIt) {
    qor::log::capture log;
    auto plugin = load();
    plugin->start();
    plugin.reset();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{kStarting, kStopping, kStopped}));
    EXPECT_THROW(list_projects(), qor::rpc4::NotFound);
}

}  // namespace
