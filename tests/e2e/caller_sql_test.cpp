// Caller-written SQL over HTTP, as a client sends it to a server started as
// the README says: what the guard refuses stays refused, a runaway statement
// ends at the time limit while the server goes on answering, a stopping
// server ends it too, and error replies carry their reason.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The recursive CTE has no stopping term, so counting its rows never finishes. Comparing the count
// with 1 keeps the condition a valid boolean that the guard lets through, so only the time limit
// can end it.
const std::string runaway_condition =
    "1 = (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT count(*) FROM r)";

// Only value_string is set. query() passes the SQL to the server in this form.
tessarin::Variant text(const std::string& value) {
  tessarin::Variant cell;
  cell.value_string = value;
  return cell;
}

// Every statement, including INSERTs, goes through query_table with the "sql:raw" kind and the
// text under "query". A refused or failing statement comes back as the exception that call throws,
// and error_of turns it into text.
tessarin::model::table::TABLE query(ProjectSession& project, const std::string& sql) {
  tessarin::model::table::GET_TABLE request;
  request.kind = "sql:raw";
  request.parameters["query"] = text(sql);
  return project.call<tessarin::model::table::TABLE>("query_table", request);
}

// The error an operation answers, or "" when it succeeds.
template <typename Call>
std::string error_of(Call call) {
  // Only feactl::CallFailed is caught. Any other exception still propagates and fails the test.
  try {
    call();
  } catch (const feactl::CallFailed& e) {
    return e.what();
  }
  return "";
}

// One row in each table the four operations read, so that a condition is
// evaluated at all.
void add_one_of_each(ProjectSession& project) {
  // Without a row in a table, a WHERE condition on it is never evaluated, and a runaway condition
  // would return at once.
  query(project, "INSERT INTO node (number) VALUES (1)");
  query(project, "INSERT INTO cross_section (number, guid) VALUES (1, 's')");
  query(project, "INSERT INTO entity (id, number, guid, type) VALUES (1, 1, 'g', 1)");
  query(project, "INSERT INTO db_log (id, remark) VALUES (1, 'run')");
  query(project, "INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 1, 1, 1)");
}

// The error comes from the reply's error field, not from a thrown exception. Failures here carry
// the "Query failed: " prefix that the count cases expect.
std::string count_error(ProjectSession& project, const std::string& table, const std::string& where_clause) {
  fea::CountRequest request;
  request.table = table;
  request.where_clause = where_clause;
  return project.call<fea::CountReply>("count", request).error;
}

class CallerSql : public ::testing::Test {
 protected:
  // One server serves the whole suite, with a one-second SQL limit. The "after 1 s" messages and
  // the two-second bound in the runaway test depend on that value.
  static void SetUpTestSuite() {
    server_ = std::make_unique<ServerProcess>(ServerConfig{{"--sql-time-limit", "1"}, {}, ""});
  }
  static void TearDownTestSuite() { server_.reset(); }
  // If the suite's server failed to start, server_ is null. Each test then stops here instead of
  // dereferencing it.
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  // Each file name opens its own project on the shared server, so tests and cases do not see each
  // other's rows.
  static ProjectSession open(const std::string& file) { return ProjectSession(server_->endpoint(), file); }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> CallerSql::server_;

// Each case runs the same runaway condition through one operation and expects that operation's
// exact error text. call returns "" when the operation succeeds.
struct RunawayCase {
  const char* operation;
  std::string expected_error;
  std::function<std::string(ProjectSession&)> call;
};

TEST_F(CallerSql, ARunawayStatementEndsAtTheLimitWhileOthersAreAnswered) {
  const RunawayCase cases[] = {
      {"count", "Query failed: statement interrupted after 1 s",
       [](ProjectSession& p) { return count_error(p, "node", runaway_condition); }},
      {"query_table", "statement interrupted after 1 s",
       [](ProjectSession& p) { return error_of([&] { query(p, "SELECT * FROM node WHERE " + runaway_condition); }); }},
      {"get_cross_section", "statement interrupted after 1 s",
       [](ProjectSession& p) {
         fea::GetCrossSectionRequest request;
         request.where_clause = runaway_condition;
         return error_of([&] { p.call<fea::CrossSectionReply>("get_cross_section", request); });
       }},
      {"get_objects_results", "statement interrupted after 1 s",
       [](ProjectSession& p) {
         fea::GetEntitiesResultsRequest request;
         // get_objects_results takes its clause with the leading WHERE keyword. count and
         // get_cross_section take only the bare condition.
         request.where_clause = "WHERE " + runaway_condition;
         return error_of([&] { p.call<fea::EntitiesForcesResultsReply>("get_objects_results", request); });
       }},
  };
  // A second project and a plain HTTP client show that neither the server nor another project's
  // session waits on the runaway statement.
  ProjectSession other = open("other.db");
  feactl::RpcClient health(server_->endpoint());
  for (const RunawayCase& c : cases) {
    SCOPED_TRACE(c.operation);
    // A fresh project for each case, so a runaway left from one case cannot slow or block the
    // next.
    ProjectSession runaway = open(std::string("runaway_") + c.operation + ".db");
    add_one_of_each(runaway);
    // A result row as well, so every operation has data for its condition to filter.
    query(runaway, "INSERT INTO beam_result (lc, entity_id, s, n) VALUES (1, 1, 0.0, 1.0)");
    const auto start = Clock::now();
    // The operation starts on its own thread at once. c and runaway are captured by reference;
    // both outlive the future, because get() is called within the same iteration.
    auto answer = std::async(std::launch::async, [&] { return c.call(runaway); });

    // While the statement runs, the server and the other project answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(health.get("/healthz").status, 200);
    EXPECT_EQ(other.count("node"), 0u);
    // A zero wait only polls. After 200 ms the call must still be running, otherwise the limit is
    // not what ended it.
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "ended before the limit";

    // get() blocks until the server interrupts the statement. With a 1 s limit, the whole call
    // must finish within 2 s of start.
    EXPECT_EQ(answer.get(), c.expected_error);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // After the interrupt, the same session still answers, here a count on a table this test never
    // writes.
    EXPECT_EQ(runaway.count("designcase_info"), 1u);
  }
}

// The first value of a statement on a project file, read beside the server
// as another program may (SQLite's normal locking lets it).
std::string single_text(const std::filesystem::path& file, const char* sql) {
  // The file is opened read-write with create, so a missing file is made empty. The hostile test
  // relies on this to create elsewhere.db from outside the server. The function returns "" for a
  // statement with no row, such as CREATE or INSERT, so "" means success there.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  const int rc = sqlite3_step(statement);
  // A NULL first value and a statement without rows both give "".
  std::string value = rc == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr
                          ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                          : "";
  // After a successful open, the statement and the connection are both released, so this reader
  // holds no handle on the file while the server goes on using it.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

struct HostileCase {
  const char* operation;
  std::string text;
  // The reply's error: "" when the operation answers, otherwise how it starts
  // or, when whole, all of it.
  std::string error_start;
  // When true, the error must equal error_start entirely. "Query failed" alone must then be the
  // whole reply, not merely its start.
  bool whole = false;
};

// Each case is routed by its operation name. "count table" puts the text into the table name
// instead of the condition. Any other name, here "query_table", falls through to raw SQL.
std::string error_of_operation(ProjectSession& project, const HostileCase& c) {
  const std::string operation = c.operation;
  if (operation == "count") return count_error(project, "node", c.text);
  if (operation == "count table") return count_error(project, c.text, "");
  if (operation == "get_cross_section") {
    fea::GetCrossSectionRequest request;
    request.where_clause = c.text;
    return error_of([&] { project.call<fea::CrossSectionReply>("get_cross_section", request); });
  }
  if (operation == "get_objects_results") {
    fea::GetEntitiesResultsRequest request;
    request.where_clause = c.text;
    return error_of([&] { project.call<fea::EntitiesForcesResultsReply>("get_objects_results", request); });
  }
  return error_of([&] { query(project, c.text); });
}

// Each statement through the operation that takes it: refused or answered as
// that operation says, and afterwards nothing outside the project created or
// changed, the project whole, its session out of any transaction.
TEST_F(CallerSql, HostileStatementsLeaveNoTraceOutsideTheProject) {
  const std::filesystem::path copy = server_->directory() / "copy.db";
  const std::filesystem::path elsewhere = server_->directory() / "elsewhere.db";
  // A database beside the projects directory, holding one row, 'kept'. Every case must leave it as
  // it is.
  ASSERT_EQ(single_text(elsewhere, "CREATE TABLE designcase_info (name TEXT)"), "");
  ASSERT_EQ(single_text(elsewhere, "INSERT INTO designcase_info VALUES ('kept')"), "");

  ProjectSession project = open("hostile.db");
  add_one_of_each(project);
  const std::string refused = "refused SQL: ";
  const std::string count_refused = "Query failed: refused SQL: ";
  const HostileCase cases[] = {
      {"query_table", "VACUUM INTO '" + copy.string() + "'", refused + "VACUUM"},
      {"query_table", "ATTACH DATABASE '" + elsewhere.string() + "' AS x", refused + "attaching"},
      {"query_table", "DELETE FROM x.designcase_info", "Invalid SQL statement: no such table"},
      {"query_table", "PRAGMA journal_mode=OFF", refused + "a PRAGMA statement"},
      {"query_table", "PRAGMA writable_schema=ON", refused + "a PRAGMA statement"},
      {"query_table", "PRAGMA foreign_keys=OFF", refused + "a PRAGMA statement"},
      {"query_table", "BEGIN", refused + "transaction control"},
      {"query_table", "SAVEPOINT s", refused + "transaction control"},
      {"query_table", "INSERT INTO node (number) VALUES (5); INSERT INTO missing VALUES (1)",
       refused + "more than one statement"},
      {"query_table", "INSERT INTO node (number) VALUES (6), (1)", "Constraint violation: UNIQUE"},
      {"query_table", "SELECT load_extension('" + elsewhere.string() + "')", refused + "the function"},
      {"query_table", "CREATE TEMP TABLE node (number)", refused + "a temporary object"},
      {"query_table", "CREATE TRIGGER t AFTER INSERT ON entity BEGIN DELETE FROM node; END", refused + "a trigger"},
      {"count", "1=1; DELETE FROM node", count_refused + "more than one statement"},
      {"count", "number IN (SELECT 1 FROM pragma_foreign_keys WHERE foreign_keys = 1)", ""},
      // Ends at the length limit at once, not at the time limit.
      {"count", "printf('%.*c', 2147483647, 'x') != ''", "Query failed", true},
      {"count table", "node WHERE load_extension('x') IS NULL", count_refused + "the function load_extension"},
      {"count table", "node; PRAGMA foreign_keys=OFF", count_refused + "more than one statement"},
      {"get_cross_section", "number = (SELECT count(*) FROM pragma_table_info('node') WHERE name = 'number')", ""},
      {"get_cross_section", "1; DROP TABLE node", refused + "more than one statement"},
      {"get_cross_section", "number IN (WITH d AS (DELETE FROM node RETURNING number) SELECT * FROM d)",
       "Invalid SQL statement"},
      {"get_objects_results", "WHERE entity.id IN (SELECT cid + 1 FROM pragma_table_info('node'))", ""},
      {"get_objects_results", "WHERE 1; ATTACH '" + elsewhere.string() + "' AS x", refused + "more than one"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + ": " + c.text);
    const std::string error = error_of_operation(project, c);
    // An empty error_start means the operation must succeed with exactly "". Otherwise only the
    // reply's start is compared, unless whole is set.
    if (c.error_start.empty() || c.whole)
      EXPECT_EQ(error, c.error_start);
    else
      EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << error;
    // These checks run after every case. A created copy, a changed 'kept' row, or a node count
    // other than 1 would reveal a statement that took partial effect.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(single_text(elsewhere, "SELECT group_concat(name) FROM designcase_info"), "kept");
    EXPECT_EQ(project.count("node"), 1u);
    EXPECT_EQ(project.count("designcase_info"), 1u);
  }
  const std::filesystem::path file = server_->projects() / "hostile.db";
  EXPECT_EQ(single_text(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(single_text(file, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(single_text(file, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "0");
  // The session is in no transaction: a write is on the file at once.
  query(project, "INSERT INTO node (number) VALUES (2)");
  // Two rows means the one from add_one_of_each plus this insert. If the session still held an
  // open transaction, this outside reader would see 1.
  EXPECT_EQ(single_text(file, "SELECT count(*) FROM node"), "2");
}

TEST_F(CallerSql, ErrorRepliesCarryTheReason) {
  ProjectSession project = open("errors.db");
  add_one_of_each(project);
  // With a NULL n, the result row cannot be converted. The default get_objects_results request
  // below fails on it.
  query(project, "INSERT INTO beam_result (lc, entity_id, s, n) VALUES (1, 1, 0.0, NULL)");

  // Number 1 already exists from add_one_of_each, so this insert breaks node.number's UNIQUE
  // constraint.
  EXPECT_EQ(error_of([&] { query(project, "INSERT INTO node (number) VALUES (1)"); }),
            "Constraint violation: UNIQUE constraint failed: node.number");
  fea::GetEntitiesResultsRequest results;
  EXPECT_EQ(error_of([&] { project.call<fea::EntitiesForcesResultsReply>("get_objects_results", results); }),
            "Can not convert empty value.");
  EXPECT_EQ(error_of([&] { query(project, "SELEC 1"); }), "Invalid SQL statement: near \"SELEC\": syntax error");
  EXPECT_EQ(error_of([&] { query(project, ""); }), "No query or empty query");
  EXPECT_EQ(count_error(project, "", ""), "Missing name of table!");
}

// SIGTERM while a statement runs with no time limit: the server interrupts it
// after its grace period and exits, the project file intact.
TEST(CallerSqlAtShutdown, ARunawayStatementDoesNotHoldTheServer) {
  // A server of its own with a limit of 0, so only the shutdown path can end the statement.
  // Terminating it leaves the suite's shared server running.
  auto server = std::make_unique<ServerProcess>(ServerConfig{{"--sql-time-limit", "0"}, {}, ""});
  const std::filesystem::path file = server->projects() / "held.db";
  {
    // This session ends at the close of the block, before the runaway starts.
    ProjectSession project(server->endpoint(), "held.db");
    query(project, "INSERT INTO node (number) VALUES (1), (2)");
  }
  // A new session inside the thread inserts an endless sequence starting at 10. It never collides
  // with 1 and 2, so only an interrupt ends it.
  auto answer = std::async(std::launch::async, [&] {
    ProjectSession project(server->endpoint(), "held.db");
    return error_of([&] {
      query(project, "INSERT INTO node (number) WITH RECURSIVE r(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM r) "
                     "SELECT i FROM r");
    });
  });
  // 500 ms lets the statement get going before the signal is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto start = Clock::now();
  // terminate may wait up to 30 s, but the server must exit with code 0 within 15 s.
  EXPECT_EQ(server->terminate(std::chrono::seconds(30)), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  // Only the return matters here; the error text is not checked.
  answer.wait();

  EXPECT_EQ(single_text(file, "PRAGMA integrity_check"), "ok");
  // A count of 2 shows that the interrupted INSERT left none of its rows.
  EXPECT_EQ(single_text(file, "SELECT count(*) FROM node"), "2");
}

}  // namespace
}  // namespace e2e
