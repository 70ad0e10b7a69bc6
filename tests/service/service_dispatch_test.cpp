// The module's services called through the registry in every protocol, as the
// transport calls them: request decoding, reply encoding, exceptions reported
// to the caller, and the path policy around `open`.
#include <gtest/gtest.h>

#include <string>

#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"
#include "rpc_wire.h"
#include "temp_dir.h"
#include "tessarin/model/fea/manager/project_manager_service_impl.h"

namespace tessarin::model::fea {
namespace {

using qor::rpc4::Registry;
using test::decode;
using test::encode;
using test::kJson;
using test::Wire;

class ServiceDispatch : public ::testing::TestWithParam<Wire> {
protected:
    // Saves the process-wide path policy and roots a new one at the temp folder; the destructor
    // puts the saved one back for other suites. Activating the manager in the global registry
    // makes it callable by id.
    ServiceDispatch() {
        saved_ = qor::rpc4::path_policy();
        qor::rpc4::set_path_policy({dir.path, true});
        Registry::global().activate(manager.id());
    }
    ~ServiceDispatch() override { qor::rpc4::set_path_policy(saved_); }

    template <typename Reply, typename Request>
    Reply call(const std::string& id, const std::string& operation, const Request& request, const Wire& wire) {
        const std::string reply = Registry::global().call(id, operation, encode(request, wire), wire.protocol, {});
        if (wire.protocol == qor::rpc4::Protocol::compact_binary) {
            EXPECT_EQ(qor::rpc4::marshalled_version(reply), wire.version);
        }
        return decode<Reply>(reply, wire);
    }

    std::string open(const std::string& filename, const Wire& wire = kJson) {
        OpenProjectRequest request;
        request.filename = filename;
        return call<OpenProjectResponse>(manager.id(), "open", request, wire).instance_id;
    }

    test::TempDir dir;
    ProjectManager_Service_Impl manager;
    qor::rpc4::PathPolicy saved_;
};

TEST_P(ServiceDispatch, OpenedProjectsAnswerInTheCallersProtocol) {
    const std::string id = open(dir / "a.db", GetParam());
    // The manager numbers its first project 0.
    EXPECT_EQ(id, "tessarin.model.fea.Project_Service:0");

    const auto cases = call<DesignCaseInfoReply>(id, "get_designcase", GetDesignCaseInfoRequest{}, GetParam());
    ASSERT_EQ(cases.dc_infos.size(), 1u);
    EXPECT_EQ(cases.dc_infos[0].name, "default");
    EXPECT_EQ(cases.dc_infos[0].creator, "system");

    const auto list = call<ProjectList>(manager.id(), "list_", ListProjectRequest{}, GetParam());
    ASSERT_EQ(list.projects.size(), 1u);
    EXPECT_EQ(list.projects[0].instance_id, id);
    EXPECT_EQ(list.projects[0].filename, dir / "a.db");
}

TEST_P(ServiceDispatch, OperationFailuresReachTheCallerWithTheirText) {
    try {
        // An empty file name comes back as OperationFailed carrying the text shown, in every
        // protocol.
        open("", GetParam());
        FAIL() << "no exception";
    } catch (const qor::rpc4::OperationFailed& e) {
        EXPECT_STREQ(e.what(), "Missing property: filename");
    }
}

// Names each instantiation after its wire, so a failure shows which protocol it came from.
INSTANTIATE_TEST_SUITE_P(Wires, ServiceDispatch, ::testing::ValuesIn(test::kWires),
                         [](const auto& info) { return std::string(info.param.name); });

using ServiceDispatchPolicy = ServiceDispatch;

TEST_F(ServiceDispatchPolicy, RemoteNamesStayInsideTheProjectsFolder) {
    // With the flag false, names outside the folder are refused: an absolute path and a ".." path
    // both give Forbidden. A bare name is taken relative to the folder, as the file's existence
    // there shows.
    qor::rpc4::set_path_policy({dir.path, false});
    EXPECT_THROW(open("/etc/hosts.db"), qor::rpc4::Forbidden);
    EXPECT_THROW(open("../elsewhere.db"), qor::rpc4::Forbidden);

    const std::string id = open("inside.db");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "inside.db"));
    ProjectList list;
    manager.list_({}, list);
    ASSERT_EQ(list.projects.size(), 1u);
    EXPECT_EQ(list.projects[0].instance_id, id);
}

TEST_F(ServiceDispatchPolicy, ProjectsAreCallableOnlyOnceOpenReturnedThem) {
    // Constructed directly rather than through open, so the registry does not route calls to it
    // and reports NotFound even though the service exists.
    Project_Service_Impl stray(7, dir / "stray.db");
    EXPECT_THROW(Registry::global().call(stray.id(), "count", "{}", qor::rpc4::Protocol::simple_json, {}),
                 qor::rpc4::NotFound);
}

}  // namespace
}  // namespace tessarin::model::fea
