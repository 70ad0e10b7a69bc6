#include <filesystem>
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include "qor/log/capture.h"
#include "results_project.h"
#include "tessarin/model/fea/results/result_queries.h"

namespace tessarin::model::fea {
namespace {

// Mirrors add_row's derivation so expected values can be built from s and n alone; for example,
// forces(1.0, 20.0) gives s 1, normal force 20, shear y 21, shear z 22, torsional 23, bending y
// 24, bending z 25 and warping 0.
ForcesResult forces(double s, double base, double warping = 0.0) {
    ForcesResult f;
    f.s = s;
    f.normal_force = base, f.shear_force_y = base + 1, f.shear_force_z = base + 2, f.torsional_moment = base + 3;
    f.bending_moment_y = base + 4, f.bending_moment_z = base + 5, f.warping_moment = warping;
    return f;
}

// Beam results of line-1 (entity 1) and line-2 (entity 2) in load cases 1
// and 2; the forces of each row derive from its s and n, so that every row
// can be told apart. Rows are inserted out of order on purpose.
class ResultQueries : public ::testing::Test {
protected:
    // Members are initialised before the constructor body runs, so project exists here. Entity 1
    // in case 1 gets two rows (s 0 and s 1) and every other pair gets one, five rows in all.
    ResultQueries() {
        add_row(2, 2, 0.0, 60.0);
        add_row(1, 2, 0.0, 30.0);
        add_row(1, 1, 0.0, 10.0, "4.5");
        add_row(2, 1, 0.0, 50.0);
        add_row(1, 1, 1.0, 20.0);
    }

    // mb is spliced into the SQL as raw text, so the default "NULL" stores an SQL NULL and "4.5"
    // stores a number. element is always 1 and x always 0.
    void add_row(int entity, int lc, double s, double n, const std::string& mb = "NULL") {
        project.exec("INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz, mb) VALUES (1, " +
                     std::to_string(lc) + ", " + std::to_string(entity) + ", 0, " + std::to_string(s) + ", " +
                     std::to_string(n) + ", " + std::to_string(n + 1) + ", " + std::to_string(n + 2) + ", " +
                     std::to_string(n + 3) + ", " + std::to_string(n + 4) + ", " + std::to_string(n + 5) + ", " + mb +
                     ")");
    }

    // Only where_clause is set, so every other field of the request keeps its default.
    EntitiesForcesResultsReply objects_results(const std::string& clause) {
        GetEntitiesResultsRequest request;
        request.where_clause = clause;
        EntitiesForcesResultsReply reply;
        get_objects_results(project.context(), request, reply);
        return reply;
    }

    // Owns the database that every test reads and that the refusal test checks afterwards.
    test::ResultsProject project;
};

// Both spellings must resolve to line-1 in case 1 and return its two rows in order of s.
TEST_F(ResultQueries, ObjectResultFindsTheEntityByItsGuidWithOrWithoutMarker) {
    for (const std::string guid : {"line-1", "guid:128:line-1  "}) {
        SCOPED_TRACE(guid);
        GetEntityResultRequest request;
        request.guid = guid;
        request.loadcase = 1;
        ForcesResultReply reply;
        qor::log::capture log;
        // Lookup by normalised guid; the reply's guid is the stripped form, not the text sent.
        get_object_result(project.context(), request, reply);

        EXPECT_EQ(reply.guid, "line-1");
        EXPECT_EQ(reply.loadcase, 1);
        // A NULL mb is a warping moment of 0.0.
        EXPECT_EQ(reply.forces, (std::vector<ForcesResult>{forces(0.0, 10.0, 4.5), forces(1.0, 20.0)}));
        EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 2 records"});
    }
}

// No rows exist for case 7, yet the reply names the guid and case and the log reports 0 records.
TEST_F(ResultQueries, ObjectResultWithoutRowsAnswersGuidAndCase) {
    GetEntityResultRequest request;
    request.guid = "line-2";
    request.loadcase = 7;
    ForcesResultReply reply;
    qor::log::capture log;
    get_object_result(project.context(), request, reply);

    EXPECT_EQ(reply.guid, "line-2");
    EXPECT_EQ(reply.loadcase, 7);
    EXPECT_TRUE(reply.forces.empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 0 records"});
}

// Each of these guids is empty after stripping the marker and spaces, so the call returns without
// touching the reply or logging.
TEST_F(ResultQueries, ObjectResultWithAGuidEmptyOnceNormalisedLeavesTheReplyAlone) {
    for (const std::string guid : {"", "guid:128:", "guid:128:   "}) {
        SCOPED_TRACE(guid);
        GetEntityResultRequest request;
        request.guid = guid;
        ForcesResultReply reply;
        reply.guid = "untouched";
        reply.loadcase = 42;
        qor::log::capture log;
        get_object_result(project.context(), request, reply);

        EXPECT_EQ(reply.guid, "untouched");
        EXPECT_EQ(reply.loadcase, 42);
        EXPECT_TRUE(log.texts().empty());
    }
}

TEST_F(ResultQueries, ANullForceOtherThanTheWarpingMomentFails) {
    // A NULL shear force cannot be converted, unlike the mb column, whose NULL reads as 0.0.
    project.exec("UPDATE beam_result SET vy = NULL WHERE n = 20");
    GetEntityResultRequest request;
    request.guid = "line-1";
    request.loadcase = 1;
    ForcesResultReply reply;
    try {
        get_object_result(project.context(), request, reply);
        FAIL() << "no exception";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
}

// With an empty clause all five rows come back: one log line counts them, and they are grouped
// into four entity and case pairs.
TEST_F(ResultQueries, ObjectsResultsGroupsPerEntityAndLoadCaseInOrder) {
    qor::log::capture log;
    EntitiesForcesResultsReply reply = objects_results("");

    ASSERT_EQ(reply.entities_forces_result.size(), 4u);
    // The order is guid, then load case, although the fixture inserted the rows scrambled.
    const std::pair<std::string, int> expected_keys[] = {{"line-1", 1}, {"line-1", 2}, {"line-2", 1}, {"line-2", 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reply.entities_forces_result[i].guid, expected_keys[i].first);
        EXPECT_EQ(reply.entities_forces_result[i].loadcase, expected_keys[i].second);
    }
    // line-1 in case 1 holds its two rows, s 0 and s 1, in one group.
    EXPECT_EQ(reply.entities_forces_result[0].forces.size(), 2u);
    EXPECT_EQ(reply.entities_forces_result[1].forces, std::vector<ForcesResult>{forces(0.0, 30.0)});
    EXPECT_EQ(reply.entities_forces_result[3].forces, std::vector<ForcesResult>{forces(0.0, 60.0)});
    EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 5 records"});
}

TEST_F(ResultQueries, ObjectsResultsKeepsTheCallersCondition) {
    // Only line-2's two rows match, one group for each of its load cases.
    EntitiesForcesResultsReply reply = objects_results("WHERE guid = 'line-2'");
    ASSERT_EQ(reply.entities_forces_result.size(), 2u);
    EXPECT_EQ(reply.entities_forces_result[0].guid, "line-2");
    EXPECT_EQ(reply.entities_forces_result[1].guid, "line-2");

    // The clause must bring its own WHERE.
    EXPECT_ANY_THROW(objects_results("guid = 'line-2'"));
    // A clause that matches nothing yields an empty list rather than an error.
    EXPECT_TRUE(objects_results("WHERE guid = 'none'").entities_forces_result.empty());
}

// The caller's clause runs as one read-only query: nothing it appends may
// write, attach another file or change the connection.
TEST_F(ResultQueries, ObjectsResultsRefusesAClauseThatWouldChangeAnything) {
    // The path lies in the project folder, so a successful ATTACH would create a file there that
    // the check below would find.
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
        EXPECT_EQ(project.rows("entity"), 2);
        EXPECT_EQ(project.rows("beam_result"), 5);
        // The last clause would rename line-1 to 'x'; its trailing "--" turns whatever the query
        // appends after the clause into a comment.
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
