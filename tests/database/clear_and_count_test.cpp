/*
 * Tests clear_tables and count on a project filled by PopulatedProject. The clear tests compare
 * every table's row count before and after, so a flag that empties too much or too little fails.
 * They also check that no transaction stays open, including after a clear that fails. The count
 * tests check replies, error texts and silence in the log. They also check that text appended to a
 * table name or condition changes nothing.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <Poco/Data/SQLite/Utility.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "qor/log/capture.h"
#include "temp_project.h"
#include "tessarin/model/fea/database/clear_tables.h"
#include "tessarin/model/fea/database/count.h"

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

// Two rows in every table a clear can touch and in the ones it must not.
// Results name no entity here, so that entities can be deleted.
class PopulatedProject {
public:
    // Gives each listed table rows of its own. db_info and designcase_info keep whatever the new
    // project starts with.
    PopulatedProject() {
        project.exec("INSERT INTO db_log (remark) VALUES ('run')");
        project.exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1)");
        project.exec("INSERT INTO entity (number, guid, type) VALUES (1, 'a', 1), (2, 'b', 1)");
        // Three nodes, one with negative x, so "x > 0" counts 2 of 3.
        project.exec("INSERT INTO node (number, x) VALUES (1, -1.0), (2, 2.0), (3, 3.0)");
        project.exec("INSERT INTO beam (number, node0, node1) VALUES (1, 1, 2), (2, 2, 3)");
        project.exec("INSERT INTO quad (number, node0) VALUES (1, 1), (2, 2)");
        project.exec("INSERT INTO node_result (element, lc, ux) VALUES (1, 1, 0.5), (2, 1, 0.6)");
        project.exec("INSERT INTO beam_result (lc, x) VALUES (1, 0.0), (1, 1.0)");
        project.exec("INSERT INTO beam_reinf_result (dc, x) VALUES (1, 0.0), (1, 1.0)");
        project.exec("INSERT INTO access_info (id, prg) VALUES (1, 'p'), (2, 'q')");
        project.exec("INSERT INTO access_title (info_id, head) VALUES (1, 'h'), (2, 'i')");
        project.exec("INSERT INTO material (uid) VALUES ('m1'), ('m2')");
        project.exec("INSERT INTO cross_section (number) VALUES (1), (2)");
        project.exec("INSERT INTO view (uid) VALUES ('v1'), ('v2')");
        project.exec("INSERT INTO flow (id) VALUES ('f1'), ('f2')");
    }

    int64_t rows(const std::string& table) {
        // Starts at -1, so a query that fills nothing shows up as a wrong count.
        int64_t n = -1;
        // The table text is pasted into the query, so callers can append a WHERE clause to it.
        project.session << "SELECT COUNT(*) FROM " + table, into(n), now;
        return n;
    }

    // Covers all 17 tables in tables, so an unexpected change anywhere shows up in one map
    // comparison.
    std::map<std::string, int64_t> all_rows() {
        std::map<std::string, int64_t> counts;
        for (const char* table : tables) counts[table] = rows(table);
        return counts;
    }

    bool in_transaction() {
        // SQLite's autocommit flag is 0 exactly while a transaction is open.
        return sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(project.session)) == 0;
    }

    CountReply count_of(const std::string& table, const std::string& where_clause = "") {
        CountRequest request;
        request.table = table;
        request.where_clause = where_clause;
        CountReply reply;
        count(project.context(), request, reply);
        return reply;
    }

    static constexpr const char* tables[] = {
        "db_info",     "db_log",       "designcase_info",  "material",    "cross_section", "entity", "node",
        "beam",        "quad",         "loadcase_info",    "node_result", "beam_result",   "view",   "flow",
        "access_info", "access_title", "beam_reinf_result"};

    test::TempProject project;
};

// reset_schema is always false, so only the four flags decide which tables empty.
ClearProjectRequest clearing(bool structure, bool finite_elements, bool results, bool access_infos) {
    ClearProjectRequest request;
    request.reset_schema = false;
    request.clear_structure = structure;
    request.clear_finite_elements = finite_elements;
    request.clear_results = results;
    request.clear_access_infos = access_infos;
    return request;
}

TEST(ClearTables, EachFlagEmptiesItsTablesAndNoOthers) {
    struct Case {
        const char* what;
        ClearProjectRequest request;
        std::vector<std::string> emptied;
    };
    const Case cases[] = {
        {"no flag", clearing(false, false, false, false), {}},
        {"structure", clearing(true, false, false, false), {"entity"}},
        {"finite elements", clearing(false, true, false, false), {"node", "beam", "quad"}},
        {"results", clearing(false, false, true, false), {"node_result", "beam_result", "beam_reinf_result"}},
        {"access infos", clearing(false, false, false, true), {"access_info", "access_title"}},
        {"all four",
         clearing(true, true, true, true),
         {"entity", "node", "beam", "quad", "node_result", "beam_result", "beam_reinf_result", "access_info",
          "access_title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project for each case, so one case's clear cannot hide another's.
        PopulatedProject fresh;
        auto expected = fresh.all_rows();
        // Only the tables the flag covers go to zero. Every other table must keep its count.
        for (const auto& table : c.emptied) expected[table] = 0;

        clear_tables(fresh.project.session, c.request);

        EXPECT_EQ(fresh.all_rows(), expected);
        // The clear must leave no transaction open, even when it succeeds.
        EXPECT_FALSE(fresh.in_transaction());
    }
}

TEST(ClearTables, MakesMissingNodeViewsAgain) {
    PopulatedProject p;
    // With no flag set, the clear must still create the dropped view again. An empty error from
    // the count shows the view exists.
    p.project.exec("DROP VIEW node_rotation_demo");
    clear_tables(p.project.session, clearing(false, false, false, false));
    EXPECT_EQ(p.count_of("node_rotation_demo").error, "");
}

// Entities go before results, so results that name an entity block the clear
// even when the same request clears the results. All of it is undone and the
// project goes on working.
TEST(ClearTables, AFailingDeleteUndoesTheWholeClearAndEndsTheTransaction) {
    PopulatedProject p;
    // Makes both result rows refer to entity 1, so deleting entities fails.
    p.project.exec("UPDATE beam_result SET entity_id = 1");
    const auto before = p.all_rows();

    EXPECT_ANY_THROW(clear_tables(p.project.session, clearing(true, true, true, true)));

    EXPECT_FALSE(p.in_transaction());
    EXPECT_EQ(p.all_rows(), before);
    // Without the structure flag, the same rows can be cleared, which shows the project still
    // works after the failure.
    EXPECT_NO_THROW(clear_tables(p.project.session, clearing(false, true, true, false)));
    EXPECT_EQ(p.rows("node"), 0);
    EXPECT_EQ(p.rows("beam_result"), 0);
    // Entities were not asked for, so both remain.
    EXPECT_EQ(p.rows("entity"), 2);
}

TEST(Count, AnswersInItsReply) {
    PopulatedProject p;
    struct Case {
        const char* what;
        std::string table;
        std::string where_clause;
        uint32_t count;
        std::string error;
    };
    const Case cases[] = {
        {"whole table", "node", "", 3, ""},
        {"with a condition", "node", "x > 0", 2, ""},
        {"a view", "node_displacement_demo", "", 2, ""},
        {"empty table name", "", "x > 0", 0, "Missing name of table!"},
        {"unknown table", "nodes", "", 0, "Query failed"},
        {"bad condition", "node", "x >", 0, "Query failed"},
        {"unknown column", "node", "w > 0", 0, "Query failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors too must come back in the reply without writing to the log.
        qor::log::capture log;
        const CountReply reply = p.count_of(c.table, c.where_clause);
        EXPECT_EQ(reply.count, c.count);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_TRUE(log.texts().empty());
    }
}

// Table name and condition are the caller's text; nothing appended to them
// may run, and the project stays exactly as it was.
TEST(Count, RefusesTextThatWouldChangeAnything) {
    PopulatedProject p;
    const std::string attached = (p.project.dir / "attached.db").string();
    struct Case {
        std::string table;
        std::string where_clause;
    };
    const Case cases[] = {
        {"node; DROP TABLE entity", ""},
        {"node", "1; DROP TABLE node"},
        {"node", "1; DELETE FROM entity"},
        {"node", "1; INSERT INTO node (number) VALUES (9)"},
        {"node; UPDATE entity SET guid = 'x'", ""},
        {"node", "1; ATTACH DATABASE '" + attached + "' AS other"},
        {"node", "1; PRAGMA foreign_keys = false"},
        {"node; PRAGMA foreign_keys = false", ""},
        {"node", "1; BEGIN"},
        {"node", "1; CREATE TABLE extra (a)"},
    };
    // Taken once, because every case must leave the project exactly as it started.
    const auto before = p.all_rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + " | " + c.where_clause);
        const CountReply reply = p.count_of(c.table, c.where_clause);
        EXPECT_EQ(reply.count, 0u);
        EXPECT_EQ(reply.error, "Query failed");
        EXPECT_EQ(p.all_rows(), before);
        // The condition text is appended to the query, so this looks for a table named extra.
        EXPECT_EQ(p.rows("sqlite_master WHERE name = 'extra'"), 0);
        EXPECT_FALSE(std::filesystem::exists(attached));
        EXPECT_FALSE(p.in_transaction());
        int foreign_keys = -1;
        // Foreign keys must still be on, because one case tries to switch them off.
        p.project.session << "PRAGMA foreign_keys", into(foreign_keys), now;
        EXPECT_EQ(foreign_keys, 1);
        std::string guid;
        p.project.session << "SELECT guid FROM entity WHERE id = 1", into(guid), now;
        EXPECT_EQ(guid, "a");
    }
    // A normal count still works after all the refused text: all 3 nodes.
    EXPECT_EQ(p.count_of("node").count, 3u);
}

}  // namespace
}  // namespace tessarin::model::fea
