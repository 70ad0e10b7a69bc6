/*
 * Tests get_objects_results against a small beam-forces project, checking that the reply groups
 * force rows by entity guid and then by load case, that a caller's WHERE clause narrows the
 * result, and that a clause carrying extra statements is refused without changing the database or
 * the session. Each test goes through the fixture's objects_results helper, which puts the clause
 * in where_clause, runs the query against the project's context and returns the filled reply.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "beam_forces_project.h"
#include "qor/log/capture.h"
#include "tessarin/model/fea/query/get_objects_results.h"

namespace tessarin::model::fea {
namespace {

using test::forces;

class ObjectsResults : public ::testing::Test {
protected:
    // Builds a fresh request and reply on each call, so nothing from an earlier call can leak into
    // the next result.
    EntitiesForcesResultsReply objects_results(const std::string& clause) {
        GetEntitiesResultsRequest request;
        request.where_clause = clause;
        EntitiesForcesResultsReply reply;
        get_objects_results(project.context(), request, reply);
        return reply;
    }

    test::BeamForcesProject project;
};

TEST_F(ObjectsResults, GroupsPerEntityAndLoadCaseInOrder) {
    qor::log::capture log;
    // An empty clause applies no condition, so every stored beam result of the project is grouped.
    EntitiesForcesResultsReply reply = objects_results("");

    ASSERT_EQ(reply.entities_forces_result.size(), 4u);
    // Groups are ordered by guid first and by load case second, so both load cases of line-1 come
    // before any group of line-2.
    const std::pair<std::string, int> expected_keys[] = {{"line-1", 1}, {"line-1", 2}, {"line-2", 1}, {"line-2", 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reply.entities_forces_result[i].guid, expected_keys[i].first);
        EXPECT_EQ(reply.entities_forces_result[i].loadcase, expected_keys[i].second);
    }
    // The log counts 5 records across 4 groups: the first group holds 2 force rows and the second
    // and fourth hold 1 each, which leaves 1 for the third (5 - 2 - 1 - 1).
    EXPECT_EQ(reply.entities_forces_result[0].forces.size(), 2u);
    EXPECT_EQ(reply.entities_forces_result[1].forces, std::vector<ForcesResult>{forces(0.0, 30.0)});
    EXPECT_EQ(reply.entities_forces_result[3].forces, std::vector<ForcesResult>{forces(0.0, 60.0)});
    EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 5 records"});
}

TEST_F(ObjectsResults, KeepsTheCallersCondition) {
    EntitiesForcesResultsReply reply = objects_results("WHERE guid = 'line-2'");
    ASSERT_EQ(reply.entities_forces_result.size(), 2u);
    EXPECT_EQ(reply.entities_forces_result[0].guid, "line-2");
    EXPECT_EQ(reply.entities_forces_result[1].guid, "line-2");

    // The clause must bring its own WHERE.
    EXPECT_ANY_THROW(objects_results("guid = 'line-2'"));
    // A condition that matches no row gives an empty reply rather than an error.
    EXPECT_TRUE(objects_results("WHERE guid = 'none'").entities_forces_result.empty());
}

// The caller's clause runs as one read-only query: nothing it appends may
// write, attach another file or change the connection.
TEST_F(ObjectsResults, RefusesAClauseThatWouldChangeAnything) {
    // The attach target lies inside the project directory, so the check below can show that no
    // such file was ever created.
    const std::string attached = (project.dir / "attached.db").string();
    const std::string clauses[] = {
        "; DROP TABLE entity",
        "WHERE 1; DELETE FROM beam_result",
        "; INSERT INTO entity (number, type) VALUES (1, 1)",
        "; ATTACH DATABASE '" + attached + "' AS other",
        "; PRAGMA foreign_keys = false",
        "WHERE 1 ORDER BY 1; UPDATE entity SET guid = 'x' --",
    };
    for (const std::string& clause : clauses) {
        SCOPED_TRACE(clause);
        EXPECT_ANY_THROW(objects_results(clause));
        // After each refused clause the data, the foreign-key setting, the file system and the
        // transaction state must all be exactly as the fixture left them.
        EXPECT_EQ(project.rows("entity"), 2);
        EXPECT_EQ(project.rows("beam_result"), 5);
        EXPECT_EQ(project.select("SELECT guid FROM entity WHERE id = 1").at(0).at(0).convert<std::string>(), "line-1");
        EXPECT_EQ(project.select("PRAGMA foreign_keys").at(0).at(0).convert<int>(), 1);
        EXPECT_FALSE(std::filesystem::exists(attached));
        EXPECT_FALSE(project.in_transaction());
    }
    // And the session still serves the ordinary query.
    EXPECT_EQ(objects_results("").entities_forces_result.size(), 4u);
}

}  // namespace
}  // namespace tessarin::model::fea
