// The generated service bases, driven through the registry as the transport
// drives them: registration, the operation table, decoding and encoding in
// every protocol, errors, and the call policy of `open`.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "calculator_service_services.h"
#include "rpc_wire.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/registry.h"

namespace svc_test {
namespace {

using qor::rpc4::PeerInfo;
using qor::rpc4::Protocol;
using qor::rpc4::Registry;

// Test service: add echoes the note, fail throws it, and remember/last keep one value in the
// object.
class Calculator final : public Calculator_Service {
public:
    using Calculator_Service::Calculator_Service;

    void add(Operands request, Total& reply) override {
        reply.value = request.a + request.b;
        reply.note = request.note;
    }
    // The runtime_error's message must reach the caller as OperationFailed with the same text.
    void fail(Operands request, Total&) override { throw std::runtime_error(request.note); }
    // Like a project manager: serves the file through a new service.
    void open(OpenRequest request, OpenReply& reply) override {
        opened.push_back(request.filename);
        // The first child of "calc" gets id "calc:0", the size of the list before the push.
        children.push_back(std::make_unique<Calculator>(id() + ":" + std::to_string(children.size())));
        reply.instance_id = children.back()->id();
    }
    void remember(Operands request) override { remembered = request.a; }
    void last(Total& reply) override { reply.value = remembered; }

    int remembered = 0;
    std::vector<std::string> opened;
    std::vector<std::unique_ptr<Calculator>> children;
};

using tessarin::test::decode;
using tessarin::test::encode;
using tessarin::test::kWires;
using tessarin::test::Wire;

// Defaults to simple_json and an empty PeerInfo; every call goes through the global registry by
// id.
std::string call(const std::string& id, const std::string& operation, const std::string& payload,
                 Protocol protocol = Protocol::simple_json) {
    return Registry::global().call(id, operation, payload, protocol, PeerInfo{});
}

class ServiceDispatch : public ::testing::TestWithParam<Wire> {
protected:
    // Constructing the Calculator registers its id, but calls fail with NotFound until it is
    // activated. The member is built before this body runs.
    ServiceDispatch() { Registry::global().activate(calculator.id()); }
    Calculator calculator{"calc"};
};

TEST_P(ServiceDispatch, DecodesCallsAndEncodesInTheCallersProtocol) {
    const Wire& wire = GetParam();
    Operands operands;
    operands.a = 40;
    operands.b = 2;
    operands.note = "sum";

    // The request is encoded and the reply decoded in the wire's own protocol.
    const std::string reply = call("calc", "add", encode(operands, wire), wire.protocol);

    const Total total = decode<Total>(reply, wire);
    EXPECT_EQ(total.value, 42);
    EXPECT_EQ(total.note, "sum");
    if (wire.protocol == Protocol::compact_binary) {
        // The compact binary reply must carry the version the request was written in.
        EXPECT_EQ(qor::rpc4::marshalled_version(reply), wire.version);
    }
}

TEST_P(ServiceDispatch, HookExceptionsReachTheCallerWithTheirMessage) {
    Operands operands;
    operands.note = "Missing property: filename";
    try {
        call("calc", "fail", encode(operands, GetParam()), GetParam().protocol);
        FAIL() << "no exception";
    } catch (const qor::rpc4::OperationFailed& e) {
        EXPECT_STREQ(e.what(), "Missing property: filename");
    }
}

TEST_P(ServiceDispatch, EventsRunAndAnswerNothing) {
    Operands operands;
    operands.a = 7;
    EXPECT_EQ(call("calc", "remember", encode(operands, GetParam()), GetParam().protocol), "");
    EXPECT_EQ(calculator.remembered, 7);

    // Without a request the payload carries only what selects the reply's form.
    const std::string empty = GetParam().protocol == Protocol::simple_json ? "{}" : encode(OpenReply{}, GetParam());
    EXPECT_EQ(decode<Total>(call("calc", "last", empty, GetParam().protocol), GetParam()).value, 7);
}

// The name of each wire becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Wires, ServiceDispatch, ::testing::ValuesIn(kWires),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceDispatchErrors, UndecodableRequestsAreBadRequests) {
    Calculator calculator{"calc"};
    Registry::global().activate("calc");
    struct Case {
        const char* name;
        std::string payload;
        Protocol protocol;
    };
    const Case cases[] = {
        {"not JSON", "{\"a\": ", Protocol::simple_json},
        {"trailing text", "{} {}", Protocol::simple_json},
        {"short of a header", "CB", Protocol::compact_binary},
        {"another protocol", std::string("\x43\x42\x03\x00", 4), Protocol::compact_binary},
        {"truncated value", std::string("\x43\x42\x01\x00\x10", 5), Protocol::compact_binary},
    };
    // Each payload fails to decode and must throw BadRequest rather than call the hook.
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_THROW(call("calc", "add", bad.payload, bad.protocol), qor::rpc4::BadRequest);
    }
}

// The inner scope ends the object's life, which must take its id out of the registry.
TEST(ServiceRegistration, CallableOnlyWhileActiveAndRegisteredUnderItsId) {
    {
        Calculator calculator{"calc"};
        EXPECT_THROW(call("calc", "add", "{}"), qor::rpc4::NotFound);  // not yet activated
        // A second object under a live id throws.
        EXPECT_THROW(Calculator("calc"), std::logic_error);             // one object per id
        Registry::global().activate("calc");
        EXPECT_NO_THROW(call("calc", "add", "{}"));
    }
    EXPECT_THROW(call("calc", "add", "{}"), qor::rpc4::NotFound);
    // After destruction the same id can be registered again.
    EXPECT_NO_THROW(Calculator("calc"));  // the id is free again
}

// Operations keep declaration order; an empty type string marks a missing request or reply, as for
// remember and last.
TEST(ServiceRegistration, DescriptorListsOperationsInDeclarationOrder) {
    struct Expected {
        const char* name;
        const char* request;
        const char* reply;
    };
    const Expected expected[] = {
        {"add", "svc_test.Operands", "svc_test.Total"},
        {"fail", "svc_test.Operands", "svc_test.Total"},
        {"open", "svc_test.OpenRequest", "svc_test.OpenReply"},
        {"remember", "svc_test.Operands", ""},
        {"last", "", "svc_test.Total"},
    };
    const auto& descriptor = Calculator_Service_descriptor();
    EXPECT_EQ(descriptor.name, "svc_test.Calculator_Service");
    ASSERT_EQ(descriptor.operations.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(descriptor.operations[i].name, expected[i].name);
        EXPECT_EQ(descriptor.operations[i].request_type, expected[i].request);
        EXPECT_EQ(descriptor.operations[i].reply_type, expected[i].reply);
    }
    EXPECT_EQ(Calculator_Metadata::GlobalInstanceID, "svc_test.Calculator_Service");
}

// The policy of `open`: names are resolved inside the projects folder before
// the hook sees them, and the service the hook returns becomes callable.
class OpenPolicy : public ::testing::Test {
protected:
    // The path policy is global, so it is saved here and put back by the destructor, keeping other
    // tests unaffected.
    OpenPolicy() {
        saved_ = qor::rpc4::path_policy();
        qor::rpc4::set_path_policy({"projects", false});
        Registry::global().activate(calculator.id());
    }
    ~OpenPolicy() override { qor::rpc4::set_path_policy(saved_); }

    // Sends an open request in JSON and returns the id of the service the hook created.
    std::string open(const std::string& filename) {
        OpenRequest request;
        request.filename = filename;
        return decode<OpenReply>(call("calc", "open", encode(request, tessarin::test::kJson)), tessarin::test::kJson)
            .instance_id;
    }

    Calculator calculator{"calc"};
    qor::rpc4::PathPolicy saved_;
};

TEST_F(OpenPolicy, HookSeesTheResolvedNameAndItsServiceBecomesCallable) {
    // "a/../b.db" resolves to "projects/b.db", and that name is what the hook records.
    const std::string opened = open("a/../b.db");

    EXPECT_EQ(calculator.opened, std::vector<std::string>{"projects/b.db"});
    EXPECT_EQ(opened, "calc:0");
    EXPECT_NO_THROW(call(opened, "add", "{}"));
}

TEST_F(OpenPolicy, NamesOutsideTheProjectsFolderNeverReachTheHook) {
    // An absolute path and one leaving the folder both throw Forbidden before the hook runs, so
    // nothing is recorded.
    for (const char* name : {"/etc/passwd", "../outside.db"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(open(name), qor::rpc4::Forbidden);
    }
    EXPECT_TRUE(calculator.opened.empty());
}

TEST_F(OpenPolicy, InProcessCallersGoThroughThePolicyToo) {
    OpenRequest request;
    request.filename = "/etc/passwd";
    OpenReply reply;
    // The qualified call reaches the base's three-argument open, which the derived two-argument
    // override hides; the policy applies there too.
    EXPECT_THROW(calculator.Calculator_Service::open(request, reply, PeerInfo{}), qor::rpc4::Forbidden);
}

}  // namespace
}  // namespace svc_test
