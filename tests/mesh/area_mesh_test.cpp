/*
 * Checks get_mesh on areas built from rows of a node table and a quad table in a temporary
 * project. Each test writes its rows through Poco statements, one transaction per batch, and then
 * reads the reply's mesh and the captured log. Type triangle_mesh splits each quadrilateral row
 * into two triangles with vertices of their own, and adds barycentric markers, edge flags, a
 * node-to-vertex map, boundary outlines and inner edges. Type shell keeps one vertex per node and
 * writes each face into indices. Other mesh types, missing nodes and NULL columns throw without
 * changing the reply, while a successful call appends to whatever the reply already holds.
 */
#include "tessarin/model/fea/mesh/get_mesh.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <qor/log/capture.h>

#include "scanned_outlines.h"
#include "temp_project.h"

namespace {

using namespace tessarin::model::fea;
using tessarin::model::geometry::Mesh;
using tessarin::model::geometry::Point3d;
using tessarin::model::geometry::Vector3;
using tessarin::test::Element;
using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::now;

// The two mesh_type values get_mesh accepts; RefusesOtherMeshTypes shows that others, such as 0, 1
// and 4, throw.
constexpr int triangle_mesh = 2;
constexpr int shell = 3;

// The capture is a member made together with the project, so log.texts() holds every line get_mesh
// logged during the test.
class AreaMeshTest : public ::testing::Test {
protected:
    // Node n lies at (n, 10 n, 100 n), so a vertex shows which node it copies.
    void add_nodes(const std::vector<int>& numbers) {
        // All inserts of one call go into a single transaction, committed at the end.
        project.session.begin();
        for (int n : numbers)
            project.session << "insert into node (number, x, y, z) values (?, ?, ?, ?)", bind(n), bind(1.0 * n),
                bind(10.0 * n), bind(100.0 * n), now;
        project.session.commit();
    }

    void add_elements(int area, const std::vector<Element>& elements) {
        project.session.begin();
        // Each Element unpacks to four corner node numbers; the area number is what an object id
        // selects.
        for (const auto& [p, q, r, s] : elements)
            project.session << "insert into quad (node0, node1, node2, node3, area) values (?, ?, ?, ?, ?)", bind(p),
                bind(q), bind(r), bind(s), bind(area), now;
        project.session.commit();
    }

    Mesh mesh_of(const std::string& object_id, int mesh_type) {
        // A fresh reply each time, because get_mesh appends to whatever the reply already holds.
        MeshQueryResponse reply;
        get_mesh(project.context(), MeshQuery{object_id, mesh_type}, reply);
        return reply.mesh;
    }

    static Point3d at(int n) { return {1.0 * n, 10.0 * n, 100.0 * n}; }

    // get_mesh prefixes each of its log lines with the project's instance id.
    std::string line(const std::string& text) const { return project.instance_id + text; }

    tessarin::test::TempProject project;
    qor::log::capture log;
};

TEST_F(AreaMeshTest, TriangleMeshOfOneQuadrilateral) {
    add_nodes({1, 2, 3, 4});
    add_elements(12, {{1, 2, 3, 4}});
    // Quad (1, 2, 3, 4) is split along the diagonal 1-3 into (1, 2, 3) and (3, 4, 1), and each
    // triangle gets its own three vertices.
    const Mesh mesh = mesh_of("12", triangle_mesh);

    EXPECT_EQ(mesh.vertices, (std::vector<Point3d>{at(1), at(2), at(3), at(3), at(4), at(1)}));
    EXPECT_EQ(mesh.baryo, (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // The 1 sits on the middle corner of each triangle, node 2 in the first and node 4 in the
    // second, which are the corners opposite the diagonal 1-3.
    EXPECT_EQ(mesh.edge_exclude, (std::vector<double>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(mesh.node_to_vertices,
              (std::map<std::int32_t, std::vector<std::uint32_t>>{{1, {0, 5}}, {2, {1}}, {3, {2, 3}}, {4, {4}}}));
    EXPECT_TRUE(mesh.inner_edges.empty());
    // The outline lists the boundary nodes once each, without repeating the first node at the end.
    EXPECT_EQ(mesh.outlines, (std::vector<std::vector<std::int32_t>>{{2, 3, 4, 1}}));
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               line(": get_mesh()"),
                               line(": select nodes for area 12"),
                               line(": copying"),
                               line(": copy done"),
                               line(": select quads for area 12"),
                               line(": copying"),
                               line(": done"),
                               line(": create mesh (node_no_to_pos.size() = 4)"),
                               line(": create outlines"),
                               line(": finished loop"),
                               line(": created mesh with 6 vertices, from 4 nodes."),
                           }));
}

// Vertices are compared exactly; baryo and edge_exclude are compared only by their length.
struct TriangleMeshCase {
    const char* name;
    std::vector<Element> elements;
    std::vector<Point3d> vertices;
    std::vector<std::vector<std::int32_t>> outlines;
    std::vector<std::vector<std::int32_t>> inner_edges;
};

TEST_F(AreaMeshTest, TriangleMeshShapes) {
    add_nodes({1, 2, 3, 4, 5, 6});
    const TriangleMeshCase cases[] = {
        {"triangle", {{1, 2, 3, 0}}, {at(1), at(2), at(3)}, {{2, 3, 1}}, {}},
        {"two quadrilaterals sharing 2-5",
         {{1, 2, 5, 4}, {2, 3, 6, 5}},
         {at(1), at(2), at(5), at(5), at(4), at(1), at(2), at(3), at(6), at(6), at(5), at(2)},
         {{1, 4, 5, 6, 3, 2}},
         {{2, 5}}},
        // node3 repeating node0 is still a quadrilateral: a degenerate second
        // triangle (R, P, P) and an edge (1, 1) that counts like any other.
        {"node3 repeats node0",
         {{1, 2, 3, 1}},
         {at(1), at(2), at(3), at(3), at(1), at(1)},
         {{2, 3, 1}},  // (1, 1) is left over as a chain of its own and dropped
         {}},
        {"all edges shared: no outline", {{1, 2, 3, 0}, {1, 2, 3, 0}}, {at(1), at(2), at(3), at(1), at(2), at(3)}, {},
         {{1, 2}, {1, 3}, {2, 3}}},
        {"no elements", {}, {}, {}, {}},
    };
    for (int area = 0; area < static_cast<int>(std::size(cases)); ++area) {
        const auto& c = cases[area];
        SCOPED_TRACE(c.name);
        // Each case gets its own area number, from 100 on, so all cases share the node table but
        // none sees another case's elements.
        add_elements(area + 100, c.elements);
        const Mesh mesh = mesh_of(std::to_string(area + 100), triangle_mesh);
        EXPECT_EQ(mesh.vertices, c.vertices);
        EXPECT_EQ(mesh.baryo.size(), c.vertices.size());
        EXPECT_EQ(mesh.edge_exclude.size(), c.vertices.size());
        EXPECT_EQ(mesh.outlines, c.outlines);
        // Inner edges are node pairs with the lower number first, in sorted order, as the case
        // with every edge shared shows: (1, 2), (1, 3), (2, 3).
        EXPECT_EQ(mesh.inner_edges, c.inner_edges);
    }
}

TEST_F(AreaMeshTest, SeparateElementsGiveOneLoopEach) {
    add_nodes({1, 2, 3, 4, 5, 6});
    add_elements(1, {{1, 2, 3, 0}, {4, 5, 6, 0}});
    const Mesh mesh = mesh_of("1", triangle_mesh);
    // Each separate element makes a loop of its own; the second element's loop is listed first.
    EXPECT_EQ(mesh.outlines, (std::vector<std::vector<std::int32_t>>{{5, 6, 4}, {2, 3, 1}}));
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), line(": finished loop")), 2);
}

TEST_F(AreaMeshTest, TriangleMeshOfAPerforatedSlabMatchesTheDirectBuild) {
    // Openings touching at corners, and negative node numbers, which must sort
    // below positive ones in the edge keys; rows whose node3 is below 1 are
    // triangles.
    constexpr int nx = 14, ny = 11, first = -40;
    std::vector<Element> elements;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Cells where i and j are both 1 mod 3, or both 2 mod 3, are left out, so neighbouring
            // holes meet at a single corner.
            if ((i % 3 == 1 && j % 3 == 1) || (i % 3 == 2 && j % 3 == 2)) continue;
            // n is the cell's lower left node, with nx + 1 = 15 nodes per row: cell (0, 0) gives
            // (-40, -39, -24, -25), and its node3 of -25 is below 1, so that row is a triangle.
            const int n = first + j * (nx + 1) + i;
            elements.push_back({n, n + 1, n + nx + 2, n + nx + 1});
        }
    std::vector<int> nodes;
    // (nx + 1)(ny + 1) = 180 nodes, numbered -40 to 139.
    for (int n = first; n < first + (nx + 1) * (ny + 1); ++n) nodes.push_back(n);
    add_nodes(nodes);
    add_elements(7, elements);
    const auto triangles = std::count_if(elements.begin(), elements.end(), [](const Element& e) { return e[3] < 1; });

    const Mesh mesh = mesh_of("7", triangle_mesh);
    // The expected inner edges and outlines come from the test helpers, computed from the same
    // element list.
    const auto expected = tessarin::test::count_edges(elements);
    EXPECT_EQ(mesh.inner_edges, expected.inner);
    EXPECT_EQ(mesh.outlines, tessarin::test::scanned_outlines(expected.boundary));
    // These two checks confirm the slab really has several loops and some triangles, so the
    // comparisons above exercise both.
    EXPECT_GT(mesh.outlines.size(), 1u);
    EXPECT_GT(triangles, 0);
    // Six vertices per quadrilateral and three per triangle, so 6 per element less 3 per triangle.
    EXPECT_EQ(mesh.vertices.size(), 6 * elements.size() - 3 * triangles);
}

TEST_F(AreaMeshTest, ShellOfOneQuadrilateral) {
    add_nodes({1, 2, 3, 4});
    add_elements(3, {{1, 2, 3, 4}});
    const Mesh mesh = mesh_of("3", shell);

    EXPECT_EQ(mesh.vertices, (std::vector<Point3d>{at(1), at(2), at(3), at(4)}));
    // A shell face is written as its corner count followed by vertex positions, with no split into
    // triangles.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{4, 0, 1, 2, 3}));
    EXPECT_TRUE(mesh.baryo.empty());
    EXPECT_TRUE(mesh.node_to_vertices.empty());
    EXPECT_TRUE(mesh.outlines.empty());
    // Unlike the triangle mesh, no node-to-vertex map or outline step appears in the log.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               line(": get_mesh()"),
                               line(": select nodes for area 3"),
                               line(": copying"),
                               line(": copy done"),
                               line(": select quads for area 3"),
                               line(": copying"),
                               line(": done"),
                               line(": created shell with 4 vertices."),
                           }));
}

TEST_F(AreaMeshTest, ShellFacesOverSharedVertices) {
    add_nodes({2, 5, 7, 9, 11});
    // Rows (5, 7, 9, 0) and (5, 7, 9, 5) are triangles in the shell; node 0
    // does not exist and must not be looked up.
    add_elements(4, {{5, 7, 9, 0}, {5, 7, 9, 5}, {2, 5, 9, 11}, {11, 9, 7, -3}});
    const Mesh mesh = mesh_of("4", shell);

    // One vertex per node, in the order 2, 5, 7, 9, 11, at positions 0 to 4.
    EXPECT_EQ(mesh.vertices, (std::vector<Point3d>{at(2), at(5), at(7), at(9), at(11)}));
    // The faces read 3 1 2 3, 3 1 2 3, 4 0 1 3 4 and 3 4 3 2: both (5, 7, 9, 0) and (5, 7, 9, 5)
    // become triangle (5, 7, 9), and (11, 9, 7, -3) becomes (11, 9, 7).
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{3, 1, 2, 3, 3, 1, 2, 3, 4, 0, 1, 3, 4, 3, 4, 3, 2}));
}

TEST_F(AreaMeshTest, ObjectIdIsReadLikeAtoi) {
    add_nodes({1, 2, 3});
    add_elements(12, {{1, 2, 3, 0}});
    add_elements(0, {{1, 2, 3, 0}, {3, 2, 1, 0}});
    add_elements(-4, {{1, 2, 3, 0}, {3, 2, 1, 0}, {2, 3, 1, 0}});
    const struct {
        const char* object_id;
        std::size_t faces;
    } cases[] = {{"12", 1}, {"12abc", 1}, {"  +12", 1}, {"abc", 2}, {"", 2}, {"-4", 3}, {"5", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object_id);
        // Every element here is a triangle, so each face takes four indices: the count 3 and three
        // positions.
        EXPECT_EQ(mesh_of(c.object_id, shell).indices.size(), 4 * c.faces);
    }
}

TEST_F(AreaMeshTest, RefusesOtherMeshTypes) {
    add_nodes({1, 2, 3});
    add_elements(1, {{1, 2, 3, 0}});
    for (int mesh_type : {0, 1, 4, -2}) {
        SCOPED_TRACE(mesh_type);
        log.clear();
        MeshQueryResponse reply;
        try {
            get_mesh(project.context(), MeshQuery{"1", mesh_type}, reply);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "mesh_type not supported");
        }
        // The reply stays default and only the opening log line is written, so the type is refused
        // before any query is run.
        EXPECT_EQ(reply, MeshQueryResponse{});
        EXPECT_EQ(log.texts(), std::vector<std::string>{line(": get_mesh()")});
    }
}

TEST_F(AreaMeshTest, MissingNodeFailsAndLeavesTheReplyAlone) {
    add_nodes({1, 2, 3});
    // The second element uses node 4, which is not in the node table.
    add_elements(1, {{1, 2, 3, 0}, {1, 2, 3, 4}});
    for (int mesh_type : {triangle_mesh, shell}) {
        SCOPED_TRACE(mesh_type);
        MeshQueryResponse reply;
        reply.mesh.vertices.push_back({7, 7, 7});
        const MeshQueryResponse before = reply;
        try {
            get_mesh(project.context(), MeshQuery{"1", mesh_type}, reply);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            // The missing node surfaces as the std::out_of_range of an unordered_map lookup.
            EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
        }
        // A reply that already held a vertex is left exactly as it was, so nothing is written into
        // it before the failure.
        EXPECT_EQ(reply, before);
    }
}

TEST_F(AreaMeshTest, NullColumnFailsLikeAnEmptyValue) {
    add_nodes({1, 2, 3});
    add_elements(1, {{1, 2, 3, 0}});
    const struct {
        const char* name;
        const char* statement;
    } cases[] = {
        {"node coordinate", "update node set y = NULL where number = 2"},
        {"element corner", "update quad set node3 = NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change sits in a transaction that is rolled back, so the next case starts from the
        // original rows.
        project.exec("begin");
        project.exec(c.statement);
        for (int mesh_type : {triangle_mesh, shell}) {
            MeshQueryResponse reply;
            try {
                get_mesh(project.context(), MeshQuery{"1", mesh_type}, reply);
                ADD_FAILURE() << "no exception";
            } catch (const Poco::Exception& error) {
                // A NULL read from either table raises Poco's conversion error for an empty value,
                // for both mesh types.
                EXPECT_EQ(error.message(), "Can not convert empty value.");
            }
            EXPECT_EQ(reply, MeshQueryResponse{});
        }
        project.exec("rollback");
    }
}

TEST_F(AreaMeshTest, AppendsToWhatTheReplyHolds) {
    add_nodes({1, 2, 3});
    add_elements(1, {{1, 2, 3, 0}});
    MeshQueryResponse reply;
    get_mesh(project.context(), MeshQuery{"1", triangle_mesh}, reply);
    get_mesh(project.context(), MeshQuery{"1", triangle_mesh}, reply);
    EXPECT_EQ(reply.mesh.vertices.size(), 6u);
    // The second call's vertices follow the first three, so node 2's new vertex is 1 + 3 = 4.
    EXPECT_EQ(reply.mesh.node_to_vertices.at(2), (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(reply.mesh.outlines.size(), 2u);
}

}  // namespace
