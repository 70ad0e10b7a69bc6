// The guard for caller-written SQL, statement by statement: what it runs,
// what it refuses and that a refusal leaves the project and its session as
// they were, nothing written outside the project's folder.
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "populated_project.h"
#include "qor/app/module_settings.h"
#include "tessarin/model/fea/query/caller_sql.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using test::PopulatedProject;

// Short names for the two access levels the cases pass to CallerSql.
constexpr auto read_only = CallerSqlAccess::read_only;
constexpr auto read_write = CallerSqlAccess::read_write;

// The time limit the host would set, for one test.
class TimeLimit {
public:
    explicit TimeLimit(const std::string& seconds) { qor::app::set_module_settings({{"sql-time-limit", seconds}}); }
    // The settings are reset to an empty map at the end of the scope, so the limit holds only for
    // the test that declares it.
    ~TimeLimit() { qor::app::set_module_settings({}); }
};

class CallerSqlTest : public ::testing::Test {
protected:
    // The row counts are taken once, before any case, and expect_intact compares against them
    // after every refusal.
    CallerSqlTest() : outside(p.project.dir / "outside") { rows_before = p.all_rows(); }

    // Runs the statement through the guard and answers its rows' first values.
    std::vector<std::string> run(const std::string& sql, CallerSqlAccess access) {
        // Checking and refusing happen in the constructor. run then steps the statement inside the
        // guard, and column_text(0) gives each row's first value as text.
        CallerSql checked(p.project.session, sql, access);
        std::vector<std::string> values;
        checked.run([&] {
            while (checked.statement().next_row()) values.emplace_back(checked.statement().column_text(0));
        });
        return values;
    }

    std::string pragma_text(const std::string& name) {
        std::string value;
        p.project.session << "PRAGMA " + name, into(value), now;
        return value;
    }

    // The project as it was, its session as a new one would be.
    void expect_intact() {
        // Each check covers one way a statement could outlast its run: changed rows, a damaged
        // file, foreign keys off, another journal mode, a writable schema, temporary objects,
        // triggers, an open transaction or a file beside the project.
        EXPECT_EQ(p.all_rows(), rows_before);
        EXPECT_EQ(pragma_text("integrity_check"), "ok");
        EXPECT_EQ(pragma_text("foreign_keys"), "1");
        EXPECT_EQ(pragma_text("journal_mode"), "delete");
        EXPECT_EQ(pragma_text("writable_schema"), "0");
        EXPECT_EQ(p.rows("sqlite_temp_master"), 0);
        EXPECT_EQ(p.rows("sqlite_master WHERE type = 'trigger'"), 0);
        EXPECT_FALSE(p.in_transaction());
        EXPECT_FALSE(std::filesystem::exists(outside));
        // Inserting a row and deleting it again shows that the session still writes and is left
        // with no extra row.
        EXPECT_NO_THROW(p.project.exec("INSERT INTO node (number) VALUES (99)"));
        EXPECT_NO_THROW(p.project.exec("DELETE FROM node WHERE number = 99"));
    }

    PopulatedProject p;
    std::filesystem::path outside;  // where a statement would put a file beyond the project
    std::map<std::string, int64_t> rows_before;
};

// first_values lists the first column of every result row in order; a statement that returns no
// rows gives an empty list.
struct AcceptedCase {
    const char* what;
    CallerSqlAccess access;
    std::string sql;
    std::vector<std::string> first_values;
};

TEST_F(CallerSqlTest, RunsOneStatementOfItsKind) {
    // The NUL case is a 43-byte string: 25 bytes of query, the NUL and 17 bytes after it. Only the
    // query runs, and node keeps its 3 rows.
    const AcceptedCase cases[] = {
        {"condition", read_only, "SELECT COUNT(*) FROM node WHERE x > 0", {"2"}},
        {"join and subquery", read_only,
         "SELECT COUNT(*) FROM beam JOIN node ON node.number = beam.node0 WHERE node0 IN (SELECT number FROM node)",
         {"2"}},
        {"bounded recursion", read_only,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT COUNT(*) FROM n", {"5"}},
        {"a view", read_only, "SELECT COUNT(*) FROM node_displacement_demo", {"2"}},
        {"the schema", read_only, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'", {"4"}},
        {"a table-valued pragma function", read_only,
         "SELECT name FROM pragma_table_info('beam') WHERE cid < 2 ORDER BY cid", {"number", "node0"}},
        {"pragma function as a condition", read_only, "SELECT COUNT(*) FROM node WHERE (SELECT foreign_keys FROM pragma_foreign_keys) = 1",
         {"3"}},
        {"trailing semicolon and comments", read_only, "SELECT COUNT(*) FROM node; -- all\n /* done */ ", {"3"}},
        {"semicolon inside a text", read_only, "SELECT COUNT(*) FROM entity WHERE guid <> 'x; DROP TABLE node'",
         {"2"}},
        {"text after an embedded NUL never runs", read_only, std::string("SELECT COUNT(*) FROM node\0; DROP TABLE node", 43),
         {"3"}},
        {"a query where writing is allowed", read_write, "SELECT number FROM node WHERE x < 0", {"1"}},
        {"a write returning its rows", read_write, "UPDATE node SET y = 1 WHERE number = 1 RETURNING number", {"1"}},
        {"printf as SQLite formats it", read_only,
         "SELECT printf('%5.2f|%.3c|%-3d|%s|%.*c', 3.14159, 'ab', 7, NULL, 2, 'z')", {" 3.14|aaa|7  ||zz"}},
        {"format, its other name", read_only, "SELECT format('%q', 'it''s')", {"it''s"}},
        {"a new index", read_write, "CREATE INDEX node_x ON node (x)", {}},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The printf case follows SQLite's rules: %5.2f of 3.14159 gives " 3.14", %.3c repeats the
        // first character of 'ab' three times as "aaa", %-3d pads 7 to "7  ", %s of NULL is empty
        // and %.*c with 2 gives "zz".
        EXPECT_EQ(run(c.sql, c.access), c.first_values);
    }
    // All cases share one project, so the UPDATE ... RETURNING and the CREATE INDEX, both
    // read_write, are checked for their effects after the loop.
    EXPECT_EQ(p.rows("node WHERE y = 1"), 1);
    EXPECT_EQ(p.rows("sqlite_master WHERE name = 'node_x'"), 1);
}

struct RefusedCase {
    CallerSqlAccess access;
    std::string sql;
    std::string reason;
};

TEST_F(CallerSqlTest, RefusesWhatLeavesTheProjectOrItsSessionChanged) {
    // A quoted path to the file that expect_intact checks never appears in the project's folder.
    const std::string file = "'" + outside.string() + "'";
    const std::string several = "more than one statement";
    const std::string writing = "not a read-only statement";
    const std::string attaching = "attaching or detaching a database";
    const std::string pragma = "a PRAGMA statement";
    const std::string transaction = "transaction control";
    const RefusedCase cases[] = {
        {read_only, "SELECT 1; DROP TABLE node", several},
        {read_only, "SELECT COUNT(*) FROM node -- x\n; DELETE FROM node; --", several},
        {read_only, "SELECT 1; garbage", several},
        {read_only, "SELECT 1; SELECT 2", several},
        {read_write, "INSERT INTO node (number) VALUES (7); INSERT INTO missing VALUES (1)", several},
        {read_only, "DELETE FROM node", writing},
        {read_only, "WITH x(n) AS (SELECT 42) INSERT INTO node (number) SELECT n FROM x", writing},
        {read_only, "CREATE TABLE extra (a)", writing},
        {read_only, "REINDEX", writing},
        {read_write, "ATTACH DATABASE " + file + " AS other", attaching},
        {read_write, "DETACH DATABASE main", attaching},
        {read_write, "VACUUM", "VACUUM"},
        {read_write, "/* copy */ vacuum INTO " + file, "VACUUM"},
        {read_only, "VACUUM INTO " + file, "VACUUM"},
        {read_write, "PRAGMA journal_mode=OFF", pragma},
        {read_write, "PRAGMA writable_schema=ON", pragma},
        {read_write, "PRAGMA foreign_keys=OFF", pragma},
        {read_only, "PRAGMA table_info(node)", pragma},
        {read_write, "EXPLAIN PRAGMA foreign_keys=OFF", pragma},
        {read_write, "BEGIN", transaction},
        {read_write, "COMMIT", transaction},
        {read_write, "END", transaction},
        {read_write, "ROLLBACK", transaction},
        {read_write, "SAVEPOINT s", transaction},
        {read_write, "RELEASE s", transaction},
        {read_write, "SELECT load_extension(" + file + ")", "the function load_extension"},
        {read_only, "SELECT fts3_tokenizer('simple')", "the function fts3_tokenizer"},
        {read_write, "CREATE TEMP TABLE node (number)", "a temporary object: node"},
        {read_write, "CREATE TABLE temp.entity (id)", "a temporary object: entity"},
        {read_write, "CREATE TEMP VIEW beam AS SELECT 1", "a temporary object: beam"},
        {read_write, "CREATE TRIGGER t AFTER INSERT ON node BEGIN DELETE FROM entity; END", "a trigger"},
        {read_only, "", "no statement"},
        {read_write, "  -- nothing here\n", "no statement"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Construction alone must throw; a statement that is refused is never stepped.
            CallerSql checked(p.project.session, c.sql, c.access);
            ADD_FAILURE() << "accepted";
        } catch (const CallerSqlError& e) {
            // The message gives the reason, then the caller's text exactly as passed.
            EXPECT_EQ(std::string(e.what()), "refused SQL: " + c.reason + ": " + c.sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not refused: " << e.what();
        }
        // Checked after every case, so a leftover from one case cannot be hidden by a later one.
        expect_intact();
    }
}

// SQLite's own schema table is written only by SQLite, whatever the access.
TEST_F(CallerSqlTest, TheSchemaTableStaysSQLitesOwn) {
    // Under read_write these writes to the schema table still fail with a Poco exception, and the
    // project is unchanged afterwards.
    for (const std::string sql : {"DELETE FROM sqlite_master", "UPDATE sqlite_master SET sql = 'x'",
                                  "INSERT INTO sqlite_master (type, name) VALUES ('table', 'x')"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(CallerSql(p.project.session, sql, read_write), Poco::Exception);
        expect_intact();
    }
}

// Each condition would build a value of many megabytes, up to 2147483647 characters for the printf
// case. The run must fail with SQLite's "string or blob too big" and leave the project as it was.
TEST_F(CallerSqlTest, AValueCannotGrowBeyondItsLimit) {
    for (const std::string condition : {"length(zeroblob(100000000)) > 0", "randomblob(70000000) IS NOT NULL",
                                        "replace(hex(zeroblob(20000000)), '0', 'ab') != ''",
                                        "printf('%.*c', 2147483647, 'x') != ''", "format('%!.2000000000c', 'x') != ''"}) {
        SCOPED_TRACE(condition);
        try {
            run("SELECT COUNT(*) FROM node WHERE " + condition, read_only);
            ADD_FAILURE() << "no failure";
        } catch (const Poco::Exception& e) {
            EXPECT_NE(e.displayText().find("string or blob too big"), std::string::npos) << e.displayText();
        }
    }
    expect_intact();
    // The limits are the caller's: the module's own statements keep SQLite's.
    EXPECT_NO_THROW(p.project.exec("SELECT length(zeroblob(100000000))"));
}

// A recursive query with no stop condition, which only the time limit ends.
const std::string runaway =
    "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT COUNT(*) FROM r";

TEST_F(CallerSqlTest, AStatementRunningAtTheLimitIsInterrupted) {
    TimeLimit limit("0.2");
    try {
        run(runaway, read_only);
        ADD_FAILURE() << "not interrupted";
    } catch (const CallerSqlError& e) {
        // The message repeats the limit as configured, 0.2, in seconds.
        EXPECT_STREQ(e.what(), "statement interrupted after 0.2 s");
    }
    expect_intact();
    // The same project answers the next statement normally after the interruption.
    EXPECT_EQ(run("SELECT COUNT(*) FROM node", read_only), std::vector<std::string>{"3"});
}

TEST_F(CallerSqlTest, AnInterruptedWriteLeavesNothing) {
    TimeLimit limit("0.2");
    const std::string endless_insert =
        "INSERT INTO node (number) WITH RECURSIVE r(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM r) SELECT i FROM r";
    // The insert is stopped part of the way through; expect_intact then shows that no inserted row
    // and no open transaction remain.
    EXPECT_THROW(run(endless_insert, read_write), CallerSqlError);
    expect_intact();
}

// SQLITE_STMTSTATUS_REPREPARE counts how often SQLite recompiled a statement. For a statement the
// module compiles itself, it must stay 0 after the guard has run one statement and refused
// another.
TEST_F(CallerSqlTest, TheModulesCompiledStatementsStayCompiled) {
    const std::string fixed = "SELECT COUNT(*) FROM node";
    // Each call prepares the fixed query anew, steps it once and reads its recompile count.
    const auto reprepared = [&] {
        PreparedStatement statement(p.project.context(), fixed);
        statement.next_row();
        return sqlite3_stmt_status(statement.handle(), SQLITE_STMTSTATUS_REPREPARE, 0);
    };
    ASSERT_EQ(reprepared(), 0);
    run("SELECT COUNT(*) FROM entity", read_only);
    EXPECT_THROW(CallerSql(p.project.session, "DELETE FROM node", read_only), CallerSqlError);
    EXPECT_EQ(reprepared(), 0);
}

// A session opened directly, without the module's setup, has no guard, and CallerSql throws
// std::logic_error on it instead of running the text.
TEST(CallerSqlWithoutGuard, IsAnError) {
    PopulatedProject p;
    Poco::Data::Session bare(Poco::Data::SQLite::Connector::KEY, p.project.filename, 60);
    EXPECT_THROW(CallerSql(bare, "SELECT 1", read_only), std::logic_error);
}

}  // namespace
}  // namespace tessarin::model::fea
