/*
 * Checks create_node_views on a schema that recreate_schema builds afresh for each test. The tests
 * check that it issues exactly the four CREATE VIEW IF NOT EXISTS statements between a BEGIN and a
 * COMMIT, and that the views pick rows from node_result joined to loadcase_info. They also check
 * that a second call leaves the stored views alone, and that a failure part way through leaves no
 * view behind.
 */
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

using tessarin::model::fea::create_node_views;
using tessarin::model::fea::recreate_schema;

namespace {

// The exact texts expected, in order. The two supporting views keep only rows whose px or mx is
// not NULL.
const std::vector<std::string> view_statements = {
    "CREATE VIEW IF NOT EXISTS node_displacement_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, element, "
    "ux, uy, uz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id ORDER BY lc, element",
    "CREATE VIEW IF NOT EXISTS node_rotation_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, element, urx, "
    "ury, urz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id ORDER BY lc, element",
    "CREATE VIEW IF NOT EXISTS node_supporting_force_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, "
    "element, px, py, pz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id WHERE px "
    "NOTNULL ORDER BY lc, element",
    "CREATE VIEW IF NOT EXISTS node_supporting_moment_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, "
    "element, mx, my, mz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id WHERE mx "
    "NOTNULL ORDER BY lc, element",
};

class NodeViewsTest : public SessionTest {
protected:
    NodeViewsTest() { recreate_schema(session); }
};

TEST_F(NodeViewsTest, RunsTheFourViewStatementsInOneTransaction) {
    record_statements();
    create_node_views(session);

    // Two more than the views: the BEGIN before them and the COMMIT after them.
    ASSERT_EQ(recorded.size(), view_statements.size() + 2);
    // Matching only the prefix accepts any form of BEGIN, such as BEGIN IMMEDIATE.
    EXPECT_EQ(recorded.front().rfind("BEGIN", 0), 0u);
    EXPECT_EQ(recorded.back(), "COMMIT");
    EXPECT_EQ(std::vector<std::string>(recorded.begin() + 1, recorded.end() - 1), view_statements);
    EXPECT_EQ(names_of("view"), (std::vector<std::string>{"node_displacement_demo", "node_rotation_demo",
                                                          "node_supporting_force_demo",
                                                          "node_supporting_moment_demo"}));
}

TEST_F(NodeViewsTest, ViewsSelectTheirResults) {
    create_node_views(session);
    exec("INSERT INTO db_log (remark) VALUES ('run')");
    exec("INSERT INTO designcase_info (name) VALUES ('d')");
    exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1)");
    exec("INSERT INTO node_result (element, lc, ux, px) VALUES (3, 1, 0.5, 2.0)");
    exec("INSERT INTO node_result (element, lc, ux) VALUES (4, 1, 0.25)");

    // Both result rows join load case 1. Element 3 has ux and px, element 4 only ux, and neither
    // has mx, so the counts are 2, 1 and 0.
    EXPECT_EQ(count_rows("node_displacement_demo"), 2);
    EXPECT_EQ(count_rows("node_supporting_force_demo"), 1);
    EXPECT_EQ(count_rows("node_supporting_moment_demo"), 0);
}

TEST_F(NodeViewsTest, RepeatedRunKeepsExistingViews) {
    create_node_views(session);
    const std::string before = stored_sql("node_rotation_demo");
    // IF NOT EXISTS makes this call a no-op for views already there, so the stored SQL and the
    // view count stay the same.
    create_node_views(session);
    EXPECT_EQ(stored_sql("node_rotation_demo"), before);
    EXPECT_EQ(names_of("view").size(), view_statements.size());
}

TEST_F(NodeViewsTest, FailingViewRollsBackTheOnesBefore) {
    // An index name blocks a view of the same name even with IF NOT EXISTS.
    exec("CREATE INDEX node_rotation_demo ON node (x)");

    // node_displacement_demo is created first, then node_rotation_demo fails on the index's name.
    EXPECT_THROW(create_node_views(session), Poco::Exception);

    EXPECT_FALSE(in_transaction());
    // The view made before the failure is gone too, so all four statements were undone together.
    EXPECT_TRUE(names_of("view").empty());
}

}  // namespace
