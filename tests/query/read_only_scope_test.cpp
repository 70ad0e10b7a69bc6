/*
 * Tests ReadOnlyScope, which checks a SQL text when it is constructed and, while it lives, lets
 * the session run the statement it hands back through sql() but no write. The fixture builds the
 * schema and the node views, seeds a small model and records the table names, so each test can
 * confirm afterwards that nothing was dropped and that writing works again. Reading statements are
 * run through the scope and must give known counts. Refused inputs must throw a runtime_error
 * whose message is a category prefix followed by the whole input.
 */
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Data/RecordSet.h>
#include <Poco/Exception.h>

#include "session_fixture.h"
#include "tessarin/model/fea/query/read_only_scope.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using tessarin::model::fea::ReadOnlyScope;

namespace {

// A small model: three nodes, a beam between two of them, two entities of
// which one has beam results.
class ReadOnlyScopeTest : public SessionTest {
protected:
    // Node x values -1, 2 and 3 give two nodes with x > 0. Both beam_result rows belong to entity
    // 1, and only nodes 1 and 2 sit on the beam.
    ReadOnlyScopeTest() {
        tessarin::model::fea::recreate_schema(session);
        tessarin::model::fea::create_node_views(session);
        exec("INSERT INTO node (number, x) VALUES (1, -1.0), (2, 2.0), (3, 3.0)");
        exec("INSERT INTO beam (number, node0, node1) VALUES (1, 1, 2)");
        exec("INSERT INTO entity (number, guid, type) VALUES (10, 'g10', 1), (11, 'g11', 1)");
        exec("INSERT INTO db_log (remark) VALUES ('run')");
        exec("INSERT INTO designcase_info (name) VALUES ('d')");
        exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1)");
        exec("INSERT INTO beam_result (lc, entity_id, x, n) VALUES (1, 1, 0.0, 5.0), (1, 1, 1.0, 6.0)");
        exec("INSERT INTO node_result (element, lc, ux) VALUES (1, 1, 0.5)");
        tables_before = names_of("table");
    }

    // The scope is built before the statement runs and lives until the function returns. n starts
    // at -1, so a statement that binds nothing shows up as a wrong count.
    Poco::Int64 count_through_scope(const std::string& sql) {
        ReadOnlyScope scope(session, sql);
        Poco::Int64 n = -1;
        session << scope.sql(), into(n), now;
        return n;
    }

    // Nothing of the model is gone and writing works again.
    void expect_database_intact() {
        // An open transaction would mean the scope's guard outlived the scope.
        EXPECT_FALSE(in_transaction());
        EXPECT_EQ(names_of("table"), tables_before);
        EXPECT_EQ(count_rows("node"), 3);
        EXPECT_EQ(count_rows("entity"), 2);
        EXPECT_NO_THROW(exec("INSERT INTO node (number) VALUES (99)"));
        EXPECT_NO_THROW(exec("DELETE FROM node WHERE number = 99"));
    }

    std::vector<std::string> tables_before;
};

struct AllowedCase {
    const char* what;
    std::string sql;
    Poco::Int64 count;
};

// Each count follows from the fixture's data. The join finds the two beam results of entity 1, the
// recursive query yields 1 to 5, and the semicolon inside the quoted guid is not a statement
// separator.
const AllowedCase allowed_cases[] = {
    {"plain count", "SELECT COUNT(*) FROM node", 3},
    {"condition", "SELECT COUNT(*) FROM node WHERE x > 0", 2},
    {"join", "SELECT COUNT(*) FROM entity INNER JOIN beam_result ON entity.id = beam_result.entity_id", 2},
    {"subquery", "SELECT COUNT(*) FROM node WHERE number IN (SELECT node0 FROM beam UNION SELECT node1 FROM beam)", 2},
    {"functions", "SELECT COUNT(*) FROM node WHERE abs(x) >= 2 AND lower('A') = 'a' AND length(hex(x)) > 0", 2},
    {"recursive", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT COUNT(*) FROM n",
     5},
    {"view", "SELECT COUNT(*) FROM node_displacement_demo", 1},
    {"schema", "SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'", 4},
    {"trailing semicolon", "SELECT COUNT(*) FROM node;", 3},
    {"trailing comments", "SELECT COUNT(*) FROM node; -- all of them\n /* done */  ", 3},
    {"string holding a semicolon", "SELECT COUNT(*) FROM entity WHERE guid <> 'x; DROP TABLE node'", 2},
};

TEST_F(ReadOnlyScopeTest, RunsReadingStatements) {
    for (const AllowedCase& c : allowed_cases) {
        EXPECT_EQ(count_through_scope(c.sql), c.count) << c.what;
    }
    expect_database_intact();
}

TEST_F(ReadOnlyScopeTest, CutsTheStatementBeforeTrailingComments) {
    // The trailing comment is dropped, but the semicolon that ends the statement stays.
    ReadOnlyScope scope(session, "SELECT 1; -- note");
    EXPECT_EQ(scope.sql(), "SELECT 1;");
}

TEST_F(ReadOnlyScopeTest, FeedsRecordSetsWithTheResultQueryShape) {
    const std::string sql =
        "SELECT  entity.id, guid, number, beam_result.lc AS lc, beam_result.n FROM entity INNER JOIN beam_result "
        "ON entity.id = beam_result.entity_id WHERE guid = 'g10' ORDER BY entity.id, lc";
    ReadOnlyScope scope(session, sql);
    // RecordSet::value takes the column first and then the row: value(0, 0) is entity.id of the
    // first row, and value(4, 1) is n of the second row, which is 6.0.
    Poco::Data::RecordSet rows(session, scope.sql());
    ASSERT_EQ(rows.rowCount(), 2u);
    EXPECT_EQ(rows.value(0, 0).convert<int>(), 1);
    EXPECT_EQ(rows.value(4, 1).convert<double>(), 6.0);
}

TEST_F(ReadOnlyScopeTest, WritesInsideTheScopeAreDeniedAndAllowedAfterIt) {
    {
        // Writes issued directly on the session inside the scope fail. expect_database_intact then
        // shows that writing works again once the scope is gone.
        ReadOnlyScope scope(session, "SELECT COUNT(*) FROM node");
        EXPECT_ANY_THROW(exec("DELETE FROM node"));
        EXPECT_ANY_THROW(exec("DROP TABLE entity"));
    }
    expect_database_intact();
}

struct RefusedCase {
    const char* what;
    std::string sql;
    std::string message_start;
};

// The full message is one of these prefixes followed by the unchanged input, as the loop below
// compares.
const std::string several = "refused SQL: more than one statement: ";
const std::string writing = "refused SQL: not a read-only statement: ";
const std::string nothing = "refused SQL: no statement: ";

const RefusedCase refused_cases[] = {
    {"second statement drops", "SELECT COUNT(*) FROM node WHERE 1; DROP TABLE node", several},
    {"second statement deletes", "SELECT COUNT(*) FROM node WHERE 1; DELETE FROM node", several},
    {"drop after a line comment", "SELECT COUNT(*) FROM node -- x\n; DROP TABLE node; --", several},
    {"second statement broken", "SELECT 1; garbage", several},
    {"second statement reads", "SELECT 1; SELECT 2", several},
    {"delete", "DELETE FROM node", writing},
    {"update", "UPDATE node SET x = 0", writing},
    {"create", "CREATE TABLE extra (a INTEGER)", writing},
    {"drop", "DROP TABLE node", writing},
    {"attach", "ATTACH DATABASE ':memory:' AS other", writing},
    {"detach", "DETACH DATABASE main", writing},
    {"writable schema", "PRAGMA writable_schema=1", writing},
    {"reading pragma", "PRAGMA table_info(node)", writing},
    {"pragma as a table", "SELECT * FROM pragma_table_info('node')", writing},
    {"begin", "BEGIN", writing},
    {"commit", "COMMIT", writing},
    {"savepoint", "SAVEPOINT s", writing},
    {"insert with a common table expression",
     "WITH x(n) AS (SELECT 42) INSERT INTO node (number) SELECT n FROM x", writing},
    {"load_extension", "SELECT load_extension('/nonexistent/library.so')", writing},
    {"fts3_tokenizer", "SELECT fts3_tokenizer('simple')", writing},
    {"vacuum", "VACUUM", writing},
    {"reindex", "REINDEX", writing},
    {"analyze", "ANALYZE", writing},
    {"empty", "", nothing},
    {"comment only", "  -- nothing here\n", nothing},
};

TEST_F(ReadOnlyScopeTest, RefusesEverythingButOneReadingStatement) {
    for (const RefusedCase& c : refused_cases) {
        try {
            ReadOnlyScope scope(session, c.sql);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message_start + c.sql) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        expect_database_intact();
    }
}

TEST_F(ReadOnlyScopeTest, VacuumIntoWritesNoFile) {
    const std::filesystem::path copy = dir / "copy.db";
    EXPECT_THROW(ReadOnlyScope(session, "VACUUM INTO '" + copy.string() + "'"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(ReadOnlyScopeTest, TextAfterAnEmbeddedNulNeverRuns) {
    // The length 43 includes the NUL and everything after it. Only the SELECT before the NUL runs,
    // so the count is 3 and the node table survives.
    const std::string sql("SELECT COUNT(*) FROM node\0; DROP TABLE node", 43);
    EXPECT_EQ(count_through_scope(sql), 3);
    expect_database_intact();
}

TEST_F(ReadOnlyScopeTest, InvalidSqlRaisesTheConnectorError) {
    // A statement that fails to prepare raises the connector's Poco::Exception, not a refusal.
    EXPECT_THROW(ReadOnlyScope(session, "SELECT COUNT(*) FROM nowhere"), Poco::Exception);
    EXPECT_THROW(ReadOnlyScope(session, "SELECT COUNT(*) FROM node WHERE"), Poco::Exception);
    expect_database_intact();
}

}  // namespace
