/*
 * Checks recreate_schema on a live session: the exact CREATE text stored for each of the 17
 * tables, the statements it runs between one BEGIN and COMMIT, the version row it writes, what it
 * does to existing data, ids and views, and a full rollback when a create fails midway. The
 * expected statement list comes from expected_tables. It is one drop of every table in reverse
 * order, then four groups that each drop their own tables in reverse and create them in order. The
 * version insert comes right after the create of db_info.
 */
#include <string>
#include <utility>
#include <vector>

#include <Poco/Data/Session.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using tessarin::model::fea::recreate_schema;

namespace {

using TableSql = std::pair<std::string, std::string>;

// The CREATE texts as every project file stores them, in creation order.
const std::vector<TableSql> expected_tables = {
    {"db_info", "CREATE TABLE db_info (vendor TEXT,product TEXT,major_version INT,minor_version INT,revision INT)"},
    {"db_log",
     "CREATE TABLE db_log (id INTEGER PRIMARY KEY AUTOINCREMENT,yyyy INTEGER,mm INTEGER,dd INTEGER,sec INTEGER,"
     "impact TEXT,lc_min INTEGER,node_min INTEGER,beam_min INTEGER,quad_min INTEGER,source TEXT,remark TEXT)"},
    {"designcase_info",
     "CREATE TABLE designcase_info (id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT,creator TEXT,date TEXT)"},
    {"material",
     "CREATE TABLE material (id INTEGER PRIMARY KEY AUTOINCREMENT,uid TEXT UNIQUE,number INTEGER,name TEXT,"
     "family INTEGER,class INTEGER,emod DOUBLE,gmod DOUBLE,kmod DOUBLE,mue DOUBLE NULL,gamma DOUBLE,rho DOUBLE,"
     "alpha DOUBLE,raw BLOB)"},
    {"cross_section",
     "CREATE TABLE cross_section (id INTEGER PRIMARY KEY AUTOINCREMENT,number INTEGER,guid TEXT UNIQUE,name TEXT,"
     "type TEXT,area DOUBLE,zs DOUBLE,ys DOUBLE,iy DOUBLE,iz DOUBLE,iyz DOUBLE,it DOUBLE,raw BLOB)"},
    {"entity",
     "CREATE TABLE entity (id INTEGER PRIMARY KEY AUTOINCREMENT,number INTEGER,guid TEXT,type INTEGER NOT NULL,"
     "raw BLOB)"},
    {"node", "CREATE TABLE node (number INTEGER PRIMARY KEY,x DOUBLE,y DOUBLE,z DOUBLE,raw BLOB)"},
    {"beam",
     "CREATE TABLE beam (number INTEGER PRIMARY KEY,node0 INTEGER,node1 INTEGER,line INTEGER,raw BLOB,"
     "local_z_x DOUBLE,local_z_y DOUBLE,local_z_z DOUBLE)"},
    {"quad",
     "CREATE TABLE quad (number INTEGER PRIMARY KEY,node0 INTEGER,node1 INTEGER,node2 INTEGER,node3 INTEGER,"
     "area INTEGER,raw BLOB)"},
    {"loadcase_info",
     "CREATE TABLE loadcase_info (id INTEGER PRIMARY KEY,title TEXT,lcnum INTEGER,dc INTEGER,src INTEGER NOT NULL, "
     "FOREIGN KEY (src) REFERENCES db_log(id) ON UPDATE CASCADE ON DELETE CASCADE,"
     "                   FOREIGN KEY (dc) REFERENCES designcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE )"},
    {"node_result",
     "CREATE TABLE node_result (id INTEGER PRIMARY KEY AUTOINCREMENT,element INTEGER NOT NULL,lc INTEGER NOT NULL,"
     "ux DOUBLE,uy DOUBLE,uz DOUBLE,urx DOUBLE,ury DOUBLE,urz DOUBLE,urb DOUBLE,px DOUBLE NULL,py DOUBLE NULL,"
     "pz DOUBLE NULL,mx DOUBLE NULL,my DOUBLE NULL,mz DOUBLE NULL,mb DOUBLE NULL, "
     "FOREIGN KEY (lc) REFERENCES loadcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE )"},
    {"beam_result",
     "CREATE TABLE beam_result (id INTEGER PRIMARY KEY AUTOINCREMENT,element INTEGER,lc INTEGER NOT NULL,"
     "entity_id INTEGER NULL,x DOUBLE,s DOUBLE NULL,n DOUBLE,vy DOUBLE,vz DOUBLE,mt DOUBLE,my DOUBLE,mz DOUBLE,"
     "mb DOUBLE,mt2 DOUBLE NULL,ux DOUBLE NULL,uy DOUBLE NULL,uz DOUBLE NULL,phix DOUBLE NULL,phiy DOUBLE NULL,"
     "phiz DOUBLE NULL,phiw DOUBLE NULL,mt3 DOUBLE NULL,pa DOUBLE NULL,pt DOUBLE NULL,pty DOUBLE NULL,"
     "ptz DOUBLE NULL,raw BLOB, FOREIGN KEY (lc) REFERENCES loadcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE, "
     "FOREIGN KEY (entity_id) REFERENCES entity(id) )"},
    {"view", "CREATE TABLE view (id INTEGER PRIMARY KEY AUTOINCREMENT,uid TEXT UNIQUE,raw BLOB,name TEXT)"},
    {"flow", "CREATE TABLE flow (id TEXT PRIMARY KEY,display_name TEXT,raw BLOB)"},
    {"access_info",
     "CREATE TABLE access_info (id INTEGER PRIMARY KEY,vers INTEGER,nerr INTEGER,nwarn INTEGER,prg TEXT,"
     "relvers INTEGER)"},
    {"access_title",
     "CREATE TABLE access_title (id INTEGER PRIMARY KEY AUTOINCREMENT,info_id INTEGER NOT NULL,head TEXT, "
     "FOREIGN KEY (info_id) REFERENCES access_info(id))"},
    {"beam_reinf_result",
     "CREATE TABLE beam_reinf_result (id INTEGER PRIMARY KEY AUTOINCREMENT,element INTEGER,dc INTEGER NOT NULL,"
     "entity_id INTEGER NULL,x DOUBLE,s DOUBLE NULL,total_longitudinal DOUBLE,total_torsional DOUBLE,"
     "max_content_shear DOUBLE,shift_rule_offset DOUBLE NULL,raw BLOB, "
     "FOREIGN KEY (entity_id) REFERENCES entity(id) )"},
};

// Expected word for word right after CREATE TABLE db_info; WritesTheVersionRow reads the same
// values back.
const char* const version_insert =
    "INSERT INTO db_info (vendor, product, major_version, minor_version, revision) "
    "VALUES ('Tessarin AG', 'FEA Model Database', 0, 0, 11)";

// Drops for the inclusive index range in reverse order, without the semicolon of the first drop
// list. The post-decrement test lets first be 0: for (0, 0), i starts at 1, 1 > 0 passes and i
// becomes 0, then 0 > 0 ends the loop.
std::vector<std::string> builder_drops(std::size_t first, std::size_t last) {
    std::vector<std::string> drops;
    for (std::size_t i = last + 1; i-- > first;) drops.push_back("DROP TABLE IF EXISTS " + expected_tables[i].first);
    return drops;
}

// CREATE texts for the inclusive index range in table order; for (1, 2) that is db_log, then
// designcase_info.
std::vector<std::string> creates(std::size_t first, std::size_t last) {
    std::vector<std::string> statements;
    for (std::size_t i = first; i <= last; ++i) statements.push_back(expected_tables[i].second);
    return statements;
}

// The statements expected between BEGIN and COMMIT: 17 drops ending in semicolons, then 1+1, 2+2,
// 13+13 and 1+1 drops and creates for the four groups, plus the one insert, 52 in all.
std::vector<std::string> expected_statements() {
    std::vector<std::string> all = {
        "DROP TABLE IF EXISTS beam_reinf_result;", "DROP TABLE IF EXISTS access_title;",
        "DROP TABLE IF EXISTS access_info;",       "DROP TABLE IF EXISTS flow;",
        "DROP TABLE IF EXISTS view;",              "DROP TABLE IF EXISTS beam_result;",
        "DROP TABLE IF EXISTS node_result;",       "DROP TABLE IF EXISTS loadcase_info;",
        "DROP TABLE IF EXISTS quad;",              "DROP TABLE IF EXISTS beam;",
        "DROP TABLE IF EXISTS node;",              "DROP TABLE IF EXISTS entity;",
        "DROP TABLE IF EXISTS cross_section;",     "DROP TABLE IF EXISTS material;",
        "DROP TABLE IF EXISTS designcase_info;",   "DROP TABLE IF EXISTS db_log;",
        "DROP TABLE IF EXISTS db_info;",
    };
    auto append = [&all](const std::vector<std::string>& more) { all.insert(all.end(), more.begin(), more.end()); };
    // Four builders: db_info, then db_log..designcase_info, material..access_title, beam_reinf_result.
    const std::pair<std::size_t, std::size_t> groups[] = {{0, 0}, {1, 2}, {3, 15}, {16, 16}};
    // For group (1, 2) this appends the drops of designcase_info and db_log, then the creates of
    // db_log and designcase_info.
    for (auto [first, last] : groups) {
        append(builder_drops(first, last));
        append(creates(first, last));
        // Only the db_info group starts at index 0, so the insert lands after its create and
        // before the drops of the db_log group.
        if (first == 0) all.push_back(version_insert);
    }
    return all;
}

class SchemaRecreationTest : public SessionTest {};

TEST_F(SchemaRecreationTest, StoresEveryTableWithItsExactCreateText) {
    recreate_schema(session);

    for (const auto& [name, sql] : expected_tables) {
        EXPECT_EQ(stored_sql(name), sql) << name;
    }
    // SQLite adds sqlite_sequence once a table uses AUTOINCREMENT, hence one more than the
    // expected list.
    EXPECT_EQ(names_of("table").size(), expected_tables.size() + 1) << "17 tables and sqlite_sequence";
    EXPECT_TRUE(names_of("view").empty());
    // Recreation must end committed and must not leave the session inside its transaction.
    EXPECT_FALSE(in_transaction());
}

TEST_F(SchemaRecreationTest, WorkedExamplesReadTheRuleTheSameWay) {
    recreate_schema(session);

    // access_title closes right after its last foreign key, while node_result below keeps a space
    // before the closing parenthesis; both must be stored as written.
    EXPECT_EQ(stored_sql("access_title"),
              "CREATE TABLE access_title (id INTEGER PRIMARY KEY AUTOINCREMENT,info_id INTEGER NOT NULL,head TEXT, "
              "FOREIGN KEY (info_id) REFERENCES access_info(id))");
    const std::string node_result = stored_sql("node_result");
    const std::string ending =
        ",mb DOUBLE NULL, FOREIGN KEY (lc) REFERENCES loadcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE )";
    // Guards the subtraction below: with a shorter text, size() - ending.size() would wrap and
    // substr would throw instead of failing the check.
    ASSERT_GE(node_result.size(), ending.size());
    EXPECT_EQ(node_result.substr(node_result.size() - ending.size()), ending);
}

TEST_F(SchemaRecreationTest, RunsExactlyTheDropsCreatesAndVersionInsertInOrder) {
    record_statements();
    recreate_schema(session);

    ASSERT_GE(recorded.size(), 2u);
    // rfind at position 0 is a prefix test, so any statement that starts with BEGIN passes.
    EXPECT_EQ(recorded.front().rfind("BEGIN", 0), 0u) << recorded.front();
    EXPECT_EQ(recorded.back(), "COMMIT");
    // Strips BEGIN and COMMIT so the rest compares one to one with expected_statements.
    const std::vector<std::string> inner(recorded.begin() + 1, recorded.end() - 1);
    EXPECT_EQ(inner, expected_statements());
}

TEST_F(SchemaRecreationTest, WritesTheVersionRow) {
    recreate_schema(session);

    std::string vendor, product;
    // Starting at -1 makes any value that was never read fail the checks below.
    int major = -1, minor = -1, revision = -1;
    session << "SELECT vendor, product, major_version, minor_version, revision FROM db_info", into(vendor),
        into(product), into(major), into(minor), into(revision), now;
    EXPECT_EQ(vendor, "Tessarin AG");
    EXPECT_EQ(product, "FEA Model Database");
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(revision, 11);
    // Exactly one version row, so the insert ran once.
    EXPECT_EQ(count_rows("db_info"), 1);
}

TEST_F(SchemaRecreationTest, RecreatingOverDataEmptiesTablesRestartsIdsAndKeepsViews) {
    recreate_schema(session);
    // Rows in AUTOINCREMENT tables and in tables with foreign keys: designcase_info gets ids 1 and
    // 2, load case 7 points at db_log 1 and design case 2, the beam result at load case 7 and
    // entity 1, and the access title at access_info 3.
    exec("INSERT INTO db_log (remark) VALUES ('run')");
    exec("INSERT INTO designcase_info (name) VALUES ('a')");
    exec("INSERT INTO designcase_info (name) VALUES ('b')");
    exec("INSERT INTO loadcase_info (id, title, dc, src) VALUES (7, 'lc', 2, 1)");
    exec("INSERT INTO entity (type) VALUES (1)");
    exec("INSERT INTO beam_result (lc, entity_id, x) VALUES (7, 1, 0.5)");
    exec("INSERT INTO access_info (id) VALUES (3)");
    exec("INSERT INTO access_title (info_id, head) VALUES (3, 'h')");
    // Recreation must leave this view in place, although the node table it reads is dropped and
    // created again.
    exec("CREATE VIEW kept AS SELECT * FROM node");

    recreate_schema(session);

    for (const auto& [name, sql] : expected_tables) {
        // db_info holds one row again because the version insert runs after its table is
        // recreated; every other table is empty.
        EXPECT_EQ(count_rows(name), name == "db_info" ? 1 : 0) << name;
    }
    exec("INSERT INTO designcase_info (name) VALUES ('again')");
    Poco::Int64 id = 0;
    session << "SELECT id FROM designcase_info", into(id), now;
    // Id 1 rather than 3: the counter of the dropped designcase_info was not carried over.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(names_of("view"), std::vector<std::string>{"kept"});
}

TEST_F(SchemaRecreationTest, FailingCreateRollsEverythingBackAndLeavesNoTransaction) {
    recreate_schema(session);
    // Whether this row survives shows if the drops that ran before the failure were undone.
    exec("INSERT INTO node (number, x) VALUES (5, 1.5)");
    // An index may share no name with a table, and no drop removes an index
    // that belongs to a foreign table, so CREATE TABLE quad fails midway.
    exec("DROP TABLE quad");
    exec("CREATE TABLE foreign_table (a INTEGER)");
    exec("CREATE INDEX quad ON foreign_table (a)");

    // The groups before quad, db_info with its version insert among them, run before the create
    // fails.
    EXPECT_THROW(recreate_schema(session), Poco::Exception);

    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("node"), 1) << "the drops were undone";
    // db_info still has one row and its original text, so even the groups that finished before the
    // failure were rolled back with the rest.
    EXPECT_EQ(count_rows("db_info"), 1);
    EXPECT_EQ(stored_sql("db_info"), expected_tables[0].second);
}

}  // namespace
