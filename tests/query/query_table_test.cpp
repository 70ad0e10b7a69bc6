/*
 * Tests query_table, which answers a GET_TABLE request of kind "sql:raw" by running the text in
 * its "query" parameter and returning typed columns and rows of Variant cells. The helpers build
 * single-field Variant cells and raw requests, and the fixture seeds a temp project with two
 * materials, a log entry, a load case and a node result whose px is NULL. The tests cover how each
 * column gets its type, NULL and blob cells, replies left partly filled when a conversion fails,
 * unknown kinds and missing queries, writing statements and their rollback, statements refused
 * before they run, and how the statement is logged.
 */
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <bond/ext/bytes.h>
#include <gtest/gtest.h>

#include "qor/log/capture.h"
#include "temp_project.h"
#include "tessarin/model/fea/query/query_table.h"

namespace tessarin::model::fea {
namespace {

using table::Column;

// Each helper sets exactly one field of the Variant, which is the form the expected rows are
// compared against.
Variant int_cell(int32_t v) {
    Variant cell;
    cell.value_int32 = v;
    return cell;
}

Variant double_cell(double v) {
    Variant cell;
    cell.value_double = v;
    return cell;
}

Variant string_cell(std::string v) {
    Variant cell;
    cell.value_string = std::move(v);
    return cell;
}

// Both the kind string and the "query" key must match what query_table looks for; the tests below
// vary each of them.
table::GET_TABLE raw_query(const std::string& sql) {
    table::GET_TABLE request;
    request.kind = "sql:raw";
    request.parameters["query"] = string_cell(sql);
    return request;
}

class TableQuery : public ::testing::Test {
protected:
    // The two materials get ids 1 and 2 in insert order, and the node_result row leaves px NULL
    // for the null-cell test.
    TableQuery() {
        project.exec("INSERT INTO material (name) VALUES ('steel'), ('timber')");
        project.exec("INSERT INTO db_log (remark) VALUES ('run')");
        project.exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1)");
        project.exec("INSERT INTO node_result (element, lc, ux, px) VALUES (4, 1, 0.5, NULL)");
    }

    // Fills a fresh reply, so a test that expects an exception calls query_table directly instead,
    // to inspect what was written before the throw.
    table::TABLE run(const table::GET_TABLE& request) {
        table::TABLE reply;
        query_table(project.context(), request, reply);
        return reply;
    }

    test::TempProject project;
};

TEST_F(TableQuery, IntegerAndTextColumns) {
    qor::log::capture log;
    const table::TABLE reply = run(raw_query("SELECT id, name FROM material"));

    // Two info lines are expected for each run: the statement itself first, then the number of
    // records it returned.
    EXPECT_EQ(reply.columns, (std::vector<Column>{{"id", kInt32}, {"name", kString}}));
    EXPECT_EQ(reply.rows, (std::vector<std::vector<Variant>>{{int_cell(1), string_cell("steel")},
                                                             {int_cell(2), string_cell("timber")}}));
    EXPECT_EQ(log.lines(), (std::vector<qor::log::captured_line>{
                               {qor::log::info, "query_table_impl: statement=SELECT id, name FROM material"},
                               {qor::log::info, "query_table_impl returned 2 records"}}));
}

TEST_F(TableQuery, ANullCellStaysEmptyAndIsLogged) {
    qor::log::capture log;
    const table::TABLE reply = run(raw_query("SELECT element, ux, px FROM node_result"));

    EXPECT_EQ(reply.columns, (std::vector<Column>{{"element", kInt32}, {"ux", kDouble}, {"px", kDouble}}));
    // The NULL px cell comes back as a default Variant with no field set, and query_table logs an
    // error for it as a third line.
    EXPECT_EQ(reply.rows, (std::vector<std::vector<Variant>>{{int_cell(4), double_cell(0.5), Variant{}}}));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].severity, qor::log::error);
    EXPECT_EQ(lines[2].text.rfind("unhandled cell type: ", 0), 0u) << lines[2].text;
}

TEST_F(TableQuery, IntegerOutsideThirtyTwoBitsFailsAfterTheRowsBefore) {
    // 4294967296 is 2^32 and does not fit an int32. With ORDER BY the row holding 1 converts
    // first, so the reply keeps that row and the column before the second row throws.
    project.exec("INSERT INTO node (number) VALUES (1), (4294967296)");
    table::TABLE reply;
    EXPECT_ANY_THROW(query_table(project.context(), raw_query("SELECT number FROM node ORDER BY number"), reply));
    EXPECT_EQ(reply.columns, (std::vector<Column>{{"number", kInt32}}));
    EXPECT_EQ(reply.rows, (std::vector<std::vector<Variant>>{{int_cell(1)}}));
}

// A record's bytes come back as text; whatever they are, the reply must
// still travel as valid JSON, and text that is valid UTF-8 comes back whole.
TEST_F(TableQuery, BlobCellsCarryTheirBytesAsTextThatSurvivesJson) {
    project.exec("INSERT INTO view (uid, raw) VALUES ('binary', X'00FF10C3288041'), ('text', X'41004243C3A9')");
    const table::TABLE reply = run(raw_query("SELECT raw FROM view ORDER BY id"));

    // Only the second row is compared after the JSON round trip; the first row must merely let the
    // whole reply encode and decode without an error.
    EXPECT_EQ(reply.columns, (std::vector<Column>{{"raw", kBlob}}));
    ASSERT_EQ(reply.rows.size(), 2u);
    EXPECT_EQ(reply.rows[0][0].value_string.value(), std::string("\x00\xFF\x10\xC3\x28\x80\x41", 7));
    EXPECT_EQ(reply.rows[1][0].value_string.value(), std::string("A\0BC\xC3\xA9", 6));

    const std::string json = bond::to_json(reply);
    table::TABLE decoded;
    ASSERT_NO_THROW(decoded = bond::from_json<table::TABLE>(json)) << json;
    EXPECT_EQ(decoded.rows[1], reply.rows[1]);
    EXPECT_EQ(decoded.columns, reply.columns);
}

TEST_F(TableQuery, UnsupportedColumnTypeFailsAfterTheColumnsBefore) {
    // BOOLEAN is not a column type query_table maps: n is already in reply.columns when f throws,
    // and no row has been read yet.
    project.exec("CREATE TABLE flags (n INTEGER, f BOOLEAN)");
    project.exec("INSERT INTO flags VALUES (1, 1)");
    qor::log::capture log;
    table::TABLE reply;
    try {
        query_table(project.context(), raw_query("SELECT n, f FROM flags"), reply);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unsupported return type");
    }
    EXPECT_EQ(reply.columns, (std::vector<Column>{{"n", kInt32}}));
    EXPECT_TRUE(reply.rows.empty());
    EXPECT_EQ(log.lines().back(), (qor::log::captured_line{qor::log::error, "unsupported return type"}));
}

TEST_F(TableQuery, OtherKindsAnswerAnEmptyTable) {
    // The kind must equal "sql:raw" exactly; a change of case, a trailing space or a shorter
    // prefix gives an empty table and one error log line naming the kind.
    for (const std::string kind : {"", "SQL:RAW", "sql:raw ", "sql"}) {
        SCOPED_TRACE(kind);
        table::GET_TABLE request = raw_query("SELECT id FROM material");
        request.kind = kind;
        qor::log::capture log;
        EXPECT_EQ(run(request), table::TABLE{});
        EXPECT_EQ(log.lines(),
                  (std::vector<qor::log::captured_line>{{qor::log::error, "unhandled query kind: " + kind}}));
    }
}

TEST_F(TableQuery, MissingOrEmptyQueryFails) {
    // An empty text, a non-string cell and a different key all end in the same error and the same
    // single log line.
    table::GET_TABLE empty_text = raw_query("");
    table::GET_TABLE number_instead = raw_query("");
    number_instead.parameters["query"] = int_cell(1);
    table::GET_TABLE other_key = raw_query("");
    other_key.parameters.clear();
    other_key.parameters["sql"] = string_cell("SELECT 1");

    for (const table::GET_TABLE& request : {empty_text, number_instead, other_key}) {
        qor::log::capture log;
        try {
            run(request);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No query or empty query");
        }
        EXPECT_EQ(log.lines(), (std::vector<qor::log::captured_line>{{qor::log::error, "No query or empty query"}}));
    }
}

// The escape hatch runs what it is given, writing statements included; a
// change that happened is not reported as a failure.
TEST_F(TableQuery, RunsWritingStatementsAndAnswersAnEmptyTable) {
    qor::log::capture log;
    // A DELETE returns no rows, yet it still commits: one material remains afterwards.
    EXPECT_EQ(run(raw_query("DELETE FROM material WHERE name = 'timber'")), table::TABLE{});
    EXPECT_EQ(log.texts().back(), "query_table_impl returned 0 records");
    EXPECT_EQ(run(raw_query("SELECT id FROM material")).rows.size(), 1u);

    // A query without rows still describes its columns.
    EXPECT_EQ(run(raw_query("SELECT id FROM material WHERE id > 5")).columns, (std::vector<Column>{{"id", kInt32}}));
}

// An expression has no declared column type; its values give it one, so
// that a sum reads as the number it is.
TEST_F(TableQuery, ExpressionColumnsTakeTheTypeOfTheirValues) {
    // Together with the seeded row whose pz is NULL: sum(pz) = 2.5 + 4.0 = 6.5, count(*) = 3,
    // max(lc) = 1 gives "lc1", max(px) over only NULLs is typed kString with an empty cell, and
    // twice = 6.5 * 2 = 13.0.
    project.exec("INSERT INTO node_result (element, lc, pz) VALUES (5, 1, 2.5), (6, 1, 4.0)");
    const table::TABLE reply =
        run(raw_query("SELECT sum(pz), count(*), 'lc' || max(lc), max(px), sum(pz) * 2 AS twice FROM node_result"));

    EXPECT_EQ(reply.columns, (std::vector<Column>{{"sum(pz)", kDouble},
                                                  {"count(*)", kInt32},
                                                  {"'lc' || max(lc)", kString},
                                                  {"max(px)", kString},
                                                  {"twice", kDouble}}));
    EXPECT_EQ(reply.rows, (std::vector<std::vector<Variant>>{
                              {double_cell(6.5), int_cell(3), string_cell("lc1"), Variant{}, double_cell(13.0)}}));
}

// A writing statement commits whole or leaves nothing, even one that SQLite
// would otherwise keep in part (OR FAIL stops at the duplicate and keeps the
// rows before it).
TEST_F(TableQuery, AWriteThatFailsLeavesNothing) {
    // With 3 already stored, the recursive insert of 1 to 5 fails on 3. OR FAIL alone would keep 1
    // and 2, but afterwards only 3 must be left.
    project.exec("INSERT INTO node (number) VALUES (3)");
    const std::string insert =
        "INSERT OR FAIL INTO node (number) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
        "SELECT i FROM n";
    EXPECT_ANY_THROW(run(raw_query(insert)));
    EXPECT_EQ(run(raw_query("SELECT number FROM node")).rows, (std::vector<std::vector<Variant>>{{int_cell(3)}}));
    // A later write with RETURNING still commits and returns its row, so the failed write left no
    // transaction open.
    EXPECT_EQ(run(raw_query("INSERT INTO node (number) VALUES (4) RETURNING number")).rows,
              (std::vector<std::vector<Variant>>{{int_cell(4)}}));
}

// The forms a caller used to leave the project or break its session, each
// through the escape hatch: refused before anything runs.
TEST_F(TableQuery, RefusesWhatLeavesTheProjectOrBreaksItsSession) {
    // Both paths lie inside the project directory, so the checks in the loop can show that no such
    // file was created.
    const std::filesystem::path copy = project.dir / "copy.db";
    const std::filesystem::path other = project.dir / "other.db";
    const std::string statements[] = {
        "VACUUM INTO '" + copy.string() + "'",
        "ATTACH DATABASE '" + other.string() + "' AS x",
        "PRAGMA journal_mode=OFF",
        "PRAGMA writable_schema=ON",
        "PRAGMA foreign_keys=OFF",
        "BEGIN",
        "INSERT INTO material (name) VALUES ('glass'); INSERT INTO missing VALUES (1)",
        "CREATE TEMP TABLE material (id)",
        "CREATE TRIGGER spy AFTER INSERT ON node BEGIN DELETE FROM material; END",
    };
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        try {
            run(raw_query(sql));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("refused SQL: ", 0), 0u) << e.what();
        }
        // After each refusal the materials, the file system and the trigger list are unchanged,
        // and the project's own connection can still write.
        EXPECT_EQ(run(raw_query("SELECT name FROM material ORDER BY id")).rows,
                  (std::vector<std::vector<Variant>>{{string_cell("steel")}, {string_cell("timber")}}));
        EXPECT_FALSE(std::filesystem::exists(copy));
        EXPECT_FALSE(std::filesystem::exists(other));
        EXPECT_EQ(run(raw_query("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).rows[0][0], int_cell(0));
        EXPECT_NO_THROW(project.exec("INSERT INTO material (name) VALUES ('x')"));
        // Removes the probe row again, so the next iteration compares against the original two
        // materials.
        project.exec("DELETE FROM material WHERE name = 'x'");
    }
}

// The statement comes from the caller: it cannot end its log line and
// forge the next one.
TEST_F(TableQuery, LogsTheStatementOnOneLine) {
    qor::log::capture log;
    run(raw_query("SELECT 1 /* a\n2026-01-01 [error] forged */"));
    // The newline inside the caller's statement is logged as a backslash followed by n, so the log
    // line stays a single line.
    EXPECT_EQ(log.texts().front(), "query_table_impl: statement=SELECT 1 /* a\\n2026-01-01 [error] forged */");
}

TEST_F(TableQuery, QueryValueIsNotImplemented) {
    Variant value;
    try {
        // query_value throws for any request, whatever the kind or query.
        query_value(project.context(), raw_query("SELECT 1"), value);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not implemented");
    }
}

}  // namespace
}  // namespace tessarin::model::fea
