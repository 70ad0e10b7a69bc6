// Caller-written SQL over HTTP, as a client sends it to a server started as
// the README says: what the guard refuses stays refused, a runaway statement
// ends at the time limit while the server goes on answering, a stopping
// server ends it too, and error replies carry their reason.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string runaway_condition =
    "1 = (WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT count(*) FROM r)";

tessarin::Variant text(const std::string& value) {
  tessarin::Variant cell;
  cell.value_string = value;
  return cell;
}

tessarin::model::table::TABLE query(ProjectSession& project, const std::string& sql) {
  tessarin::model::table::GET_TABLE request;
  request.kind = "sql:raw";
  request.parameters["query"] = text(sql);
  return project.call<tessarin::model::table::TABLE>("query_table", request);
}

// The error an operation answers, or "" when it succeeds.
template <typename Call>
std::string error_of(Call call) {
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
  query(project, "INSERT INTO node (number) VALUES (1)");
  query(project, "INSERT INTO cross_section (number, guid) VALUES (1, 's')");
  query(project, "INSERT INTO entity (id, number, guid, type) VALUES (1, 1, 'g', 1)");
  query(project, "INSERT INTO db_log (id, remark) VALUES (1, 'run')");
  query(project, "INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 1, 1, 1)");
}

std::string count_error(ProjectSession& project, const std::string& table, const std::string& where_clause) {
  fea::CountRequest request;
  request.table = table;
  request.where_clause = where_clause;
  return project.call<fea::CountReply>("count", request).error;
}

class CallerSql : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<ServerProcess>(ServerConfig{{"--sql-time-limit", "1"}});
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  static ProjectSession open(const std::string& file) { return ProjectSession(server_->endpoint(), file); }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> CallerSql::server_;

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
         request.where_clause = "WHERE " + runaway_condition;
         return error_of([&] { p.call<fea::EntitiesForcesResultsReply>("get_objects_results", request); });
       }},
  };
  ProjectSession other = open("other.db");
  feactl::RpcClient health(server_->endpoint());
  for (const RunawayCase& c : cases) {
    SCOPED_TRACE(c.operation);
    ProjectSession runaway = open(std::string("runaway_") + c.operation + ".db");
    add_one_of_each(runaway);
    query(runaway, "INSERT INTO beam_result (lc, entity_id, s, n) VALUES (1, 1, 0.0, 1.0)");
    const auto start = Clock::now();
    auto answer = std::async(std::launch::async, [&] { return c.call(runaway); });

    // While the statement runs, the server and the other project answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(health.get("/healthz").status, 200);
    EXPECT_EQ(other.count("node"), 0u);
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "ended before the limit";

    EXPECT_EQ(answer.get(), c.expected_error);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(runaway.count("designcase_info"), 1u);
  }
}

TEST_F(CallerSql, RefusedStatementsLeaveNoTraceOutsideTheProject) {
  ProjectSession project = open("refusals.db");
  const std::filesystem::path outside = server_->directory() / "outside.db";
  const std::string refused[] = {
      "VACUUM INTO '" + outside.string() + "'",
      "ATTACH DATABASE '" + outside.string() + "' AS x",
      "PRAGMA foreign_keys=OFF",
      "BEGIN",
      "INSERT INTO node (number) VALUES (1); INSERT INTO missing VALUES (1)",
  };
  for (const std::string& sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(error_of([&] { query(project, sql); }).rfind("refused SQL: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(project.count("node"), 0u);
  }
  EXPECT_EQ(count_error(project, "node; VACUUM", ""), "Query failed: refused SQL: more than one statement: "
                                                      "SELECT COUNT(*) FROM node; VACUUM");
  // The session is not left inside a transaction: a write still commits.
  query(project, "INSERT INTO node (number) VALUES (1)");
  EXPECT_EQ(project.count("node"), 1u);
}

TEST_F(CallerSql, ErrorRepliesCarryTheReason) {
  ProjectSession project = open("errors.db");
  add_one_of_each(project);
  query(project, "INSERT INTO beam_result (lc, entity_id, s, n) VALUES (1, 1, 0.0, NULL)");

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
  auto server = std::make_unique<ServerProcess>(ServerConfig{{"--sql-time-limit", "0"}});
  const std::filesystem::path file = server->projects() / "held.db";
  {
    ProjectSession project(server->endpoint(), "held.db");
    query(project, "INSERT INTO node (number) VALUES (1), (2)");
  }
  auto answer = std::async(std::launch::async, [&] {
    ProjectSession project(server->endpoint(), "held.db");
    return error_of([&] {
      query(project, "INSERT INTO node (number) WITH RECURSIVE r(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM r) "
                     "SELECT i FROM r");
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto start = Clock::now();
  EXPECT_EQ(server->terminate(std::chrono::seconds(30)), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  answer.wait();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto single_text = [&](const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::string value = sqlite3_step(statement) == SQLITE_ROW
                            ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                            : "";
    sqlite3_finalize(statement);
    return value;
  };
  EXPECT_EQ(single_text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(single_text("SELECT count(*) FROM node"), "2");
  sqlite3_close(db);
}

}  // namespace
}  // namespace e2e
