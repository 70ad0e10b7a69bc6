/*
 * Tests the count operation, which takes a table and a condition in a CountRequest and answers in
 * a CountReply with the row count or an error text, logging nothing. Database failures give "Query
 * failed". Text that tries to do more than count is refused by the caller-SQL guard and reported
 * after "Query failed: ", and the project is left unchanged. The guard's time limit turns a
 * runaway condition into an interrupted message.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "populated_project.h"
#include "qor/app/module_settings.h"
#include "qor/log/capture.h"
#include "tessarin/model/fea/query/count.h"

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using test::PopulatedProject;

// Fills the request and returns the reply; an empty where_clause counts the whole table.
CountReply count_of(PopulatedProject& populated, const std::string& table, const std::string& where_clause = "") {
    CountRequest request;
    request.table = table;
    request.where_clause = where_clause;
    CountReply reply;
    count(populated.project.context(), request, reply);
    return reply;
}

// Each failure sets count to 0. An empty table name has its own message, while a bad table,
// condition or column all give the same bare "Query failed".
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
        qor::log::capture log;
        const CountReply reply = count_of(p, c.table, c.where_clause);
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
    // Taken once before all cases, so a change that slipped through would also fail every later
    // case.
    const auto before = p.all_rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + " | " + c.where_clause);
        const CountReply reply = count_of(p, c.table, c.where_clause);
        EXPECT_EQ(reply.count, 0u);
        // rfind at position 0 tests for the prefix: the guard's refusal text is passed on after
        // "Query failed: ".
        EXPECT_EQ(reply.error.rfind("Query failed: refused SQL: ", 0), 0u) << reply.error;
        EXPECT_EQ(p.all_rows(), before);
        EXPECT_EQ(p.rows("sqlite_master WHERE name = 'extra'"), 0);
        EXPECT_FALSE(std::filesystem::exists(attached));
        EXPECT_FALSE(p.in_transaction());
        int foreign_keys = -1;
        p.project.session << "PRAGMA foreign_keys", into(foreign_keys), now;
        EXPECT_EQ(foreign_keys, 1);
        std::string guid;
        p.project.session << "SELECT guid FROM entity WHERE id = 1", into(guid), now;
        // Entity 1 keeps guid "a", which the appended UPDATE would have overwritten.
        EXPECT_EQ(guid, "a");
    }
    // After all the refusals, the table still counts its 3 rows.
    EXPECT_EQ(count_of(p, "node").count, 3u);
}

// The time limit is the guard's: the count says it was interrupted, in words,
// and the project answers its next count.
TEST(Count, SaysWhenItsQueryWasInterrupted) {
    PopulatedProject p;
    // The limit is set and cleared by hand, and its value of 0.2 reappears in the error text.
    qor::app::set_module_settings({{"sql-time-limit", "0.2"}});
    const CountReply reply =
        count_of(p, "node", "1 = (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT count(*) FROM r)");
    qor::app::set_module_settings({});
    EXPECT_EQ(reply.count, 0u);
    EXPECT_EQ(reply.error, "Query failed: statement interrupted after 0.2 s");
    EXPECT_FALSE(p.in_transaction());
    // The same project counts its 3 rows right after the interruption, with no transaction left
    // open.
    EXPECT_EQ(count_of(p, "node").count, 3u);
}

}  // namespace
}  // namespace tessarin::model::fea
