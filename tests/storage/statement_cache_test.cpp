/*
 * Checks that statements kept by a StatementCache behave like freshly compiled ones. A borrower
 * left midway does not pass its position on, and two borrowers of one SQL text at once each read
 * every row. A kept statement reports a dropped table and then reads the recreated one, and a
 * context without a cache still works. Each test starts from table t with rows one and two.
 */
#include <string>
#include <vector>

#include <Poco/Data/SQLite/SQLiteException.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/statement_cache.h"

using tessarin::model::fea::PreparedStatement;
using tessarin::model::fea::ProjectContext;
using tessarin::model::fea::StatementCache;

namespace {

constexpr const char* kSelect = "SELECT name FROM t ORDER BY number";

class StatementCacheTest : public SessionTest {
protected:
    StatementCacheTest() {
        exec("CREATE TABLE t (number INTEGER PRIMARY KEY, name TEXT)");
        exec("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
    }
    // The cache is emptied in the destructor body, which runs while context, the session and every
    // other member still exist.
    ~StatementCacheTest() override { statements.clear(); }

    // Every row the statement gives, read through a borrowed statement.
    std::vector<std::string> names(std::size_t at_most = 100) {
        PreparedStatement select(context, kSelect);
        std::vector<std::string> result;
        while (result.size() < at_most && select.next_row()) result.emplace_back(select.column_text(0));
        return result;
    }

    // Declared before context, which takes id and the address of statements, so both exist when
    // context is built.
    std::string id = "p";
    StatementCache statements;
    ProjectContext context{id, file, id, session, &statements};
};

TEST_F(StatementCacheTest, StatementLeftMidwayStartsOverForTheNextBorrower) {
    // Stops after the first row; the next borrower must still start at row one.
    EXPECT_EQ(names(1), std::vector<std::string>{"one"});
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(StatementCacheTest, TwoBorrowersOfOneTextAtOnceEachReadAllRows) {
    PreparedStatement outer(context, kSelect);
    // outer stays on row one while a second borrower of the same text reads to the end; outer must
    // then go on to row two.
    ASSERT_TRUE(outer.next_row());
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(outer.next_row());
    EXPECT_EQ(outer.column_text(0), "two");
}

// A kept statement must follow the schema: the project's tables are dropped
// and created anew when a project is reset.
TEST_F(StatementCacheTest, KeptStatementFollowsATableDroppedAndCreatedAgain) {
    EXPECT_EQ(names().size(), 2u);
    exec("DROP TABLE t");
    try {
        names();
        FAIL() << "read a dropped table";
    } catch (const Poco::Data::SQLite::SQLiteException& e) {
        // The error must name the missing table rather than the kept statement giving stale rows.
        EXPECT_NE(e.displayText().find("no such table: t"), std::string::npos) << e.displayText();
    }
    exec("CREATE TABLE t (number INTEGER PRIMARY KEY, name TEXT)");
    exec("INSERT INTO t VALUES (5, 'five')");
    // Only the new row five, read through the same SQL text after the table was recreated.
    EXPECT_EQ(names(), std::vector<std::string>{"five"});
}

TEST_F(StatementCacheTest, ContextWithoutCacheCompilesEachTime) {
    // Built without the cache argument.
    ProjectContext plain{id, file, id, session};
    PreparedStatement select(plain, kSelect);
    ASSERT_TRUE(select.next_row());
    EXPECT_EQ(select.column_text(0), "one");
}

}  // namespace
