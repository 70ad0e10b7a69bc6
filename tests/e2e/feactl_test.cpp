// feactl as a script uses it: its output and, above all, its exit codes.
#include <gtest/gtest.h>

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <fstream>
#include <memory>

#include "child_process.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

// The token the shared server requires; the feactl helper passes it in FEA_SERVER_TOKEN, never as
// an argument.
constexpr const char* token = "feactl-token-42";

class Feactl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<ServerProcess>(ServerConfig{{}, {}, token}); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }

  // Server and token come from the environment, as a script would set them.
  static Finished feactl(std::vector<std::string> arguments, std::string input = {}) {
    // The argument list starts with the feactl executable, and the test's arguments follow it in
    // order.
    Command command;
    command.arguments = {feactl_executable()};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    command.environment = {"FEA_SERVER=" + server_->url(), std::string("FEA_SERVER_TOKEN=") + token};
    command.input = std::move(input);
    return run(command);
  }

  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> Feactl::server_;

TEST_F(Feactl, OpensListsAndCallsProjects) {
  const auto opened = feactl({"open", "site.db"});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  // The first line of the output from feactl open is the instance id; if there is no newline, find
  // returns npos and substr keeps the whole output.
  const std::string id = opened.out.substr(0, opened.out.find('\n'));
  EXPECT_TRUE(id.starts_with(fea::Project_Metadata::GlobalInstanceID + ":")) << id;

  const auto listed = feactl({"list"});
  EXPECT_EQ(listed.exit_code, 0);
  // list prints each instance id followed by a tab, so searching for the id plus "\t" matches the
  // whole id rather than a prefix of a longer one.
  EXPECT_NE(listed.out.find(id + "\t"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("site.db"), std::string::npos);

  const auto ops = feactl({"ops"});
  EXPECT_EQ(ops.exit_code, 0);
  EXPECT_NE(ops.out.find("  open(tessarin.model.OpenProjectRequest) -> tessarin.model.OpenProjectResponse"),
            std::string::npos)
      << ops.out;

  // The request as an argument, from a file and from standard input.
  const auto request_file = server_->directory() / "open.json";
  // The temporary stream is flushed and closed at the end of this statement, before feactl reads
  // the file.
  std::ofstream(request_file) << R"({"filename": "site.db"})";
  // Three ways of passing the request: inline JSON, "@path" to read a file, and "-" to read
  // standard input. Each one reopens site.db, so it must report the id from the first open.
  for (const auto& [argument, input] : {std::pair<std::string, std::string>{R"({"filename":"site.db"})", ""},
                                        {"@" + request_file.string(), ""},
                                        {"-", R"({"filename": "site.db"})"}}) {
    SCOPED_TRACE(argument);
    const auto called = feactl({"call", "manager", "open", argument}, input);
    EXPECT_EQ(called.exit_code, 0) << called.err;
    EXPECT_NE(called.out.find("\"" + id + "\""), std::string::npos) << called.out;
  }
}

// A script reads an absent value as null and a present one as a list of one;
// it may write an absent one either as null or as an empty list.
TEST_F(Feactl, NullablesAreNullWhenEmpty) {
  const auto opened = feactl({"open", "nullables.db"});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  const std::string id = opened.out.substr(0, opened.out.find('\n'));
  const auto added = feactl(
      {"call", id, "add_object", R"({"entities":[{"spt":[{}],"sln":null,"sar":[],"guid":"p","type":0,"no":1}]})"});
  ASSERT_EQ(added.exit_code, 0) << added.err;

  const auto read = feactl({"call", id, "get_objects", "{}"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // The present value reads back as a list of one with a position filled in by the server; sln and
  // sar, and supports (which was never sent), all read back as null.
  EXPECT_NE(read.out.find(R"({"entities":[{"spt":[{"position":)"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find(R"("supports":null,)"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find(R"("sln":null,"sar":null,"guid":"p")"), std::string::npos) << read.out;
}

TEST_F(Feactl, ExitCodesTellFailuresApart) {
  // Binding port 0 gets a free port from the system, and the socket closes when the lambda
  // returns, so "no server" connects to a port where nothing listens.
  const auto closed_port = [] {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    return socket.address().port();  // closed again when the socket goes
  }();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  // Exit code 1 means the server refused or failed the call, 2 a usage or local input error, and 3
  // a server that cannot be reached; an empty message matches any text, since find("") returns 0.
  const Case cases[] = {
      {"server error reply", {"call", "manager", "open", R"({"filename": ""})"}, 1, "Missing property: filename"},
      {"refused path", {"open", "../up.db"}, 1, ""},
      {"wrong token", {"--token", "not-it", "list"}, 1, "Wrong bearer token"},
      {"unknown operation", {"call", "0", "no_such_operation"}, 1, ""},
      {"no command", {}, 2, "no command"},
      {"unknown command", {"close", "x.db"}, 2, "unknown command"},
      {"missing argument", {"open"}, 2, "wrong number of arguments"},
      {"unknown flag", {"--verbose", "list"}, 2, "unknown flag"},
      {"unreadable request file", {"call", "manager", "list_", "@/nonexistent/request.json"}, 2, "cannot read"},
      {"no server", {"--server", "http://127.0.0.1:" + std::to_string(closed_port), "list"}, 3, "cannot reach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto finished = feactl(c.arguments);
    EXPECT_EQ(finished.exit_code, c.exit_code);
    EXPECT_TRUE(finished.err.starts_with("feactl: ")) << finished.err;
    EXPECT_NE(finished.err.find(c.message), std::string::npos) << finished.err;
    // Exactly one newline is allowed, so each failure is a single line on stderr.
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << "one line: " << finished.err;
  }
}

TEST_F(Feactl, DemoBuildsTheWholeModel) {
  const auto demo = feactl({"demo", "demo.db"});
  EXPECT_EQ(demo.exit_code, 0) << demo.err;
  EXPECT_NE(demo.out.find("demo model built in " + fea::Project_Metadata::GlobalInstanceID), std::string::npos)
      << demo.out;
}

// The large model is what the page's benchmark and its screenshots stand on:
// its counts are the ones the README gives, and every line has results.
TEST_F(Feactl, LargeDemoBuildsAFloorOfRealSize) {
  const auto demo = feactl({"demo", "--size", "large", "large.db"});
  ASSERT_EQ(demo.exit_code, 0) << demo.err;
  ProjectSession project({server_->url(), token}, "large.db");
  EXPECT_EQ(project.count("quad"), 100'608u);
  // The expected entity total is 440 + 2060 + 4 = 2504.
  EXPECT_EQ(project.count("entity"), 440u + 2'060u + 4u);
  EXPECT_EQ(project.count("beam"), 7'360u);
  EXPECT_EQ(project.count("loadcase_info"), 2u);
  EXPECT_EQ(project.count("view"), 3u);
  fea::CountRequest lines_without_results;
  lines_without_results.table = "entity";
  // This counts the entities of type 1 that have no row in beam_result; it must be zero.
  lines_without_results.where_clause = "type = 1 AND id NOT IN (SELECT entity_id FROM beam_result)";
  const auto without_results = project.call<fea::CountReply>("count", lines_without_results);
  // An empty error means the server accepted the where clause; without this check, a count of 0
  // could come from a query that failed.
  EXPECT_EQ(without_results.error, "");
  EXPECT_EQ(without_results.count, 0u);

  const auto wrong_size = feactl({"demo", "--size", "huge", "x.db"});
  // An unknown --size value is a usage error, so the exit code is 2, as in
  // ExitCodesTellFailuresApart.
  EXPECT_EQ(wrong_size.exit_code, 2);
  EXPECT_NE(wrong_size.err.find("--size is small or large"), std::string::npos) << wrong_size.err;
}

}  // namespace
}  // namespace e2e
