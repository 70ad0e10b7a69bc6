/*
 * Checks SchemaBuilder against a live session: drops for all declared tables run in reverse order
 * before any create, a table constraint goes into the CREATE text ahead of the foreign keys built
 * from column references, an empty builder runs nothing, and a column or constraint given before
 * any table throws std::logic_error.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/schema_builder.h"

using tessarin::model::fea::ColumnReference;
using tessarin::model::fea::SchemaBuilder;

namespace {

class SchemaBuilderTest : public SessionTest {};

TEST_F(SchemaBuilderTest, DropsInReverseThenCreatesWithConstraintBeforeReferences) {
    // With parent already in place, the later CREATE TABLE parent would fail unless its drop had
    // run first.
    exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    // Recording starts here, so the setup statement above stays out of the expected list.
    record_statements();

    SchemaBuilder()
        .table("parent")
        .column("id", "INTEGER PRIMARY KEY")
        .table("child")
        .column("id", "INTEGER")
        .column("a", "INTEGER", ColumnReference{"parent", "id"})
        .column("b", "TEXT")
        .column("c", "INTEGER", ColumnReference{"parent", "id"})
        .constraint("UNIQUE (b)")
        .create(session);

    // Columns are joined by bare commas, the constraint is wrapped as ", UNIQUE (b) ," and the
    // foreign keys follow in column order, a then c.
    const std::vector<std::string> expected = {
        "DROP TABLE IF EXISTS child",
        "DROP TABLE IF EXISTS parent",
        "CREATE TABLE parent (id INTEGER PRIMARY KEY)",
        "CREATE TABLE child (id INTEGER,a INTEGER,b TEXT,c INTEGER, UNIQUE (b) , FOREIGN KEY (a) REFERENCES "
        "parent(id),FOREIGN KEY (c) REFERENCES parent(id))",
    };
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(stored_sql("child"), expected.back());
}

TEST_F(SchemaBuilderTest, EmptyBuilderRunsNothing) {
    record_statements();
    SchemaBuilder().create(session);
    EXPECT_TRUE(recorded.empty());
}

TEST_F(SchemaBuilderTest, ColumnOrConstraintBeforeAnyTableIsRefused) {
    EXPECT_THROW(SchemaBuilder().column("a", "TEXT"), std::logic_error);
    EXPECT_THROW(SchemaBuilder().constraint("UNIQUE (a)"), std::logic_error);
}

}  // namespace
