/*
 * Tests flow storage: put_flow stores a flow under the id in its meta, or under a new random UUID
 * when none is set, and returns that id. get_flow reads a flow back by id, and list_flows returns
 * the id and display name of each row. When the stored record lacks its id, get_flow fills meta.id
 * from the row and logs an extra line. Cases check the log lines of each path, unknown ids, and
 * how bad ids and undecodable records fail.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <bond/core/exception.h>
#include <boost/uuid/string_generator.hpp>

#include "model_test.h"
#include "tessarin/model/fea/model/flows.h"

using namespace tessarin::model::fea;
using namespace tessarin::dataflow;

namespace {

boost::uuids::uuid uuid_of(const char* text) { return boost::uuids::string_generator()(text); }

Flow flow(const std::string& name) {
    Flow f;
    f.meta.display_name = name;
    // One node with fixed id, type, ports and position, so the graph round trip compares nested
    // data.
    Node& node = f.graph.nodes.emplace_back().set();
    node.id = uuid_of("3f2b8c1e-0d4a-4e6b-9a7c-5b1d2e3f4a5b");
    node.type_id = "load.sum";
    node.inlets = {"a", "b"};
    node.outlets = {"sum"};
    node.ui_pos.x = 120.0;
    return f;
}

class Flows : public ModelTest {
protected:
    boost::uuids::uuid put(const Flow& f) {
        PutFlow request;
        request.flow = f;
        PutFlowResult reply;
        put_flow(context, request, reply);
        EXPECT_TRUE(reply.id.hasvalue());
        return reply.id.value();
    }

    Flow get(const boost::uuids::uuid& flow_id) {
        GetFlow request;
        request.id = flow_id;
        GetFlowResult reply;
        get_flow(context, request, reply);
        return reply.flow;
    }

    std::vector<FlowMetaInfo> list() {
        ListFlowsResult reply;
        list_flows(context, ListFlows{}, reply);
        return reply.flows;
    }
};

FlowMetaInfo meta(const boost::uuids::uuid& id, const std::string& name) {
    FlowMetaInfo m;
    m.id.set(id);
    m.display_name = name;
    return m;
}

TEST_F(Flows, NewFlowGetsAnIdThatReadsPutBack) {
    const boost::uuids::uuid flow_id = put(flow("loads"));
    // A flow put without an id gets a random-number-based (version 4) UUID.
    EXPECT_EQ(flow_id.version(), boost::uuids::uuid::version_random_number_based);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id(": insert flow"), id(": created/updated flow")}));

    log.clear();
    Flow expected = flow("loads");
    expected.meta.id.set(flow_id);
    EXPECT_EQ(get(flow_id), expected);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{id(": get_flow()"), id(": applying fix - setting flow.meta.id")}));
    EXPECT_EQ(list(), std::vector<FlowMetaInfo>{meta(flow_id, "loads")});
}

TEST_F(Flows, PutWithTheStoredIdReplacesTheFlow) {
    const boost::uuids::uuid flow_id = put(flow("first name"));
    Flow renamed = flow("second name");
    renamed.meta.id.set(flow_id);
    // The replacing flow differs in name and has no nodes, so a full replace is visible.
    renamed.graph.nodes.clear();
    log.clear();
    EXPECT_EQ(put(renamed), flow_id);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id(": update flow"), id(": created/updated flow")}));
    EXPECT_EQ(count_rows("flow"), 1);
    EXPECT_EQ(list(), std::vector<FlowMetaInfo>{meta(flow_id, "second name")});
    log.clear();
    // Stored with its id inside the record: nothing to fix.
    EXPECT_EQ(get(flow_id), renamed);
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": get_flow()")});
}

TEST_F(Flows, PutWithAnIdNoRowHasStoresTheFlowUnderIt) {
    const boost::uuids::uuid flow_id = uuid_of("0b7e9d52-6c41-4f0a-8e33-9d2c1a7b5e60");
    Flow named = flow("client named");
    named.meta.id.set(flow_id);
    EXPECT_EQ(put(named), flow_id);
    // A client-set id takes the update path in the log even when no row has it, yet the flow is
    // stored under that id.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id(": update flow"), id(": created/updated flow")}));
    EXPECT_EQ(get(flow_id), named);
    EXPECT_EQ(list(), std::vector<FlowMetaInfo>{meta(flow_id, "client named")});
}

TEST_F(Flows, UnknownIdGivesAnEmptyFlow) {
    put(flow("other"));
    log.clear();
    // An unknown id gives a default flow, not an error.
    EXPECT_EQ(get(uuid_of("11111111-2222-4333-8444-555555555555")), Flow{});
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": get_flow()")});
}

TEST_F(Flows, ListFailsOnAnIdThatIsNoUuid) {
    project.exec("INSERT INTO flow (id, display_name) VALUES ('not-a-uuid', 'broken')");
    try {
        list();
        FAIL() << "an id that is no UUID was listed";
    } catch (const std::runtime_error& e) {
        // The message is the one Boost's string generator throws for text that is not a UUID.
        EXPECT_STREQ(e.what(), "invalid uuid string");
    }
}

TEST_F(Flows, RowWithoutNameListsWithAnEmptyName) {
    project.exec("INSERT INTO flow (id) VALUES ('11111111-2222-4333-8444-555555555555')");
    // A NULL display name lists as an empty name.
    EXPECT_EQ(list(), std::vector<FlowMetaInfo>{meta(uuid_of("11111111-2222-4333-8444-555555555555"), "")});
}

TEST_F(Flows, UndecodableRecordFailsTheRead) {
    project.exec("INSERT INTO flow (id, display_name, raw) VALUES "
                 "('11111111-2222-4333-8444-555555555555', 'bad', x'09')");
    // A raw record that does not decode fails the read with a Bond exception.
    EXPECT_THROW(get(uuid_of("11111111-2222-4333-8444-555555555555")), bond::Exception);
}

}  // namespace
