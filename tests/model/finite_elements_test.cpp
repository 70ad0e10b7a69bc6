/*
 * Tests add_finite_elements, which writes the nodes, beams and quads of one request in one
 * deferred transaction. Each row holds key columns plus a raw record that decodes back to the
 * element sent. The builders give every quad nodes 1 to 4 and leave beam local_z at zero unless
 * set. Cases check the stored columns and records, the table order, that zero vectors stay zero,
 * and that any refused row undoes the whole request and leaves the log empty.
 */
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Exception.h>

#include "model_test.h"
#include "tessarin/model/fea/model/finite_elements.h"
#include "stored_record.h"

using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

FENode node(int32_t number, double x, double y, double z) {
    FENode n;
    n.number = number;
    n.position.x = x;
    n.position.y = y;
    n.position.z = z;
    return n;
}

FEBeam beam(int32_t number, int32_t node0, int32_t node1, int32_t line) {
    FEBeam b;
    b.number = number;
    b.node0 = node0;
    b.node1 = node1;
    b.structural_line = line;
    return b;
}

FEQuad quad(int32_t number, int32_t area) {
    FEQuad q;
    q.number = number;
    q.node0 = 1;
    q.node1 = 2;
    q.node2 = 3;
    q.node3 = 4;
    q.structural_area = area;
    return q;
}

class FiniteElements : public ModelTest {
protected:
    // Success must leave the reply at its default value.
    void add(AddFiniteElements request) {
        tessarin::GenericReply reply;
        add_finite_elements(context, request, reply);
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }
};

TEST_F(FiniteElements, StoresNodesBeamsAndQuadsWithOneCount) {
    AddFiniteElements request;
    request.nodes = {node(1, 0.0, 0.5, -1.0), node(2, 3.0, 0.5, -1.0)};
    FEBeam b = beam(10, 1, 2, 7);
    b.local_z.z = 1.0;
    request.beams = {b};
    request.quads = {quad(20, 12)};
    add(request);
    // The count sums all three lists: 2 nodes + 1 beam + 1 quad = 4.
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": imported 4 finite elements")});

    double x = 0, y = 0, z = 0;
    Poco::Data::BLOB raw;
    // Coordinates are stored as columns as well as inside the raw record.
    project.session << "SELECT x, y, z, raw FROM node WHERE number = 2", into(x), into(y), into(z), into(raw), now;
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 0.5);
    EXPECT_EQ(z, -1.0);
    EXPECT_EQ(from_raw<FENode>(raw), request.nodes[1]);

    int32_t node0 = 0, node1 = 0, line = 0;
    double lz = 0;
    project.session << "SELECT node0, node1, line, local_z_z, raw FROM beam WHERE number = 10", into(node0),
        into(node1), into(line), into(lz), into(raw), now;
    EXPECT_EQ(node1, 2);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(lz, 1.0);
    EXPECT_EQ(from_raw<FEBeam>(raw), b);

    int32_t area = 0, node3 = 0;
    project.session << "SELECT node3, area, raw FROM quad WHERE number = 20", into(node3), into(area), into(raw), now;
    EXPECT_EQ(node3, 4);
    EXPECT_EQ(area, 12);
    EXPECT_EQ(from_raw<FEQuad>(raw), request.quads[0]);
}

TEST_F(FiniteElements, WritesNodesThenBeamsThenQuads) {
    AddFiniteElements request;
    request.nodes = {node(1, 0, 0, 0)};
    // Quads are set before beams here, yet the statements show nodes, then beams, then quads.
    request.quads = {quad(3, 1)};
    request.beams = {beam(2, 1, 1, 1)};
    record_statements();
    add(request);
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "BEGIN DEFERRED", "insert into node (number, x, y, z, raw) values (?, ?, ?, ?, ?)",
                  "insert into beam (number, node0, node1, line, local_z_x, local_z_y, local_z_z, raw) values (?, ?, "
                  "?, ?, ?, ?, ?, ?)",
                  "insert into quad (number, node0, node1, node2, node3, area, raw) values (?, ?, ?, ?, ?, ?, ?)",
                  "COMMIT"}));
}

TEST_F(FiniteElements, EmptyRequestLogsZero) {
    // An empty request still runs and logs a count of 0.
    add(AddFiniteElements{});
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": imported 0 finite elements")});
}

TEST_F(FiniteElements, ZeroLocalZIsKeptAsSent) {
    AddFiniteElements request;
    request.beams = {beam(1, 1, 2, 1)};
    add(request);
    double x = -1, y = -1, z = -1;
    // A beam sent without local_z keeps all three components at 0 in the columns.
    project.session << "SELECT local_z_x, local_z_y, local_z_z FROM beam", into(x), into(y), into(z), now;
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
}

TEST_F(FiniteElements, TakenNumberRollsBackTheWholeRequest) {
    AddFiniteElements stored;
    stored.nodes = {node(1, 0, 0, 0)};
    stored.beams = {beam(1, 1, 1, 1)};
    stored.quads = {quad(1, 1)};
    // One row per table is the baseline every failed case must leave unchanged.
    add(stored);

    struct Case {
        const char* what;
        AddFiniteElements request;
    };
    // Cases cover a duplicate inside one list and a clash with a stored number, including a quad
    // that fails after new nodes and beams were already written.
    std::vector<Case> cases(4);
    cases[0].what = "node twice in one list";
    cases[0].request.nodes = {node(5, 0, 0, 0), node(5, 1, 1, 1)};
    cases[1].what = "beam number already stored";
    cases[1].request.nodes = {node(6, 0, 0, 0)};
    cases[1].request.beams = {beam(2, 1, 6, 1), beam(1, 1, 6, 1)};
    cases[2].what = "quad number already stored, after new nodes and beams";
    cases[2].request.nodes = {node(7, 0, 0, 0)};
    cases[2].request.beams = {beam(3, 1, 7, 1)};
    cases[2].request.quads = {quad(2, 1), quad(1, 1)};
    cases[3].what = "quad twice in one list";
    cases[3].request.quads = {quad(4, 1), quad(4, 1)};

    for (const Case& c : cases) {
        log.clear();
        tessarin::GenericReply reply;
        // Each case throws a Poco exception; the counts staying at 1 prove the rows written before
        // the failure were undone.
        EXPECT_THROW(add_finite_elements(context, c.request, reply), Poco::Exception) << c.what;
        EXPECT_EQ(count_rows("node"), 1) << c.what;
        EXPECT_EQ(count_rows("beam"), 1) << c.what;
        EXPECT_EQ(count_rows("quad"), 1) << c.what;
        // No count line is logged for a failed request.
        EXPECT_TRUE(log.texts().empty()) << c.what;
    }
}

}  // namespace
