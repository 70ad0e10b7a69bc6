// Every error status a client can meet, each with the {"error", "type"} body
// that names it, and the token and path rules of the server.
#include <gtest/gtest.h>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

// The bearer token the shared server is started with; the "wrong token" case sends a string that
// differs from it only in its last character.
constexpr const char* token = "e2e-token-7f3a9c";
// Passed to the server as --body-limit; the "body over the limit" case wraps body_limit 'a'
// characters in JSON, so its body is longer than the limit by the length of that wrapper.
constexpr std::size_t body_limit = 4096;

// One server process serves every test of this suite; it is created in SetUpTestSuite and
// destroyed in TearDownTestSuite, so files left by one test are still there for the next.
class ErrorReplies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<ServerProcess>(
        ServerConfig{{"--body-limit", std::to_string(body_limit)}, {}, token});
  }
  static void TearDownTestSuite() { server_.reset(); }
  // If starting the server failed, server_ stays null, and this assertion stops each test before
  // anything dereferences it.
  void SetUp() override { ASSERT_NE(server_, nullptr) << "the server did not start"; }
  static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> ErrorReplies::server_;

// One row of the table: the request to send, the token to send it with, and the status and "type"
// field expected back.
struct ErrorCase {
  const char* name;
  const char* method;
  std::string path;
  const char* content_type;
  std::string body;
  // An empty string is what the "no token" cases send, and the first of them expects the text
  // "Missing bearer token".
  const char* token;  // as sent
  int status;
  const char* type;
  const char* error;  // exact text, or null to leave it unchecked
};

std::string manager_path(const char* operation) { return feactl::operation_path(manager_id(), operation); }

TEST_F(ErrorReplies, EachFailureHasItsStatusKindAndText) {
  // The rows cover 400, 401, 403, 404, 413 and 500; in the last row the empty filename gets past
  // the path checks, and the operation's exception comes back as operation_failed with its message
  // as the error text.
  const ErrorCase cases[] = {
      {"undecodable JSON", "POST", manager_path("open"), "application/json", "{\"filename\": ", token, 400,
       "bad_request", nullptr},
      {"undecodable Compact Binary", "POST", manager_path("open"), "application/x-bond-compact-binary", "xx",
       token, 400, "bad_request", nullptr},
      {"no token", "POST", manager_path("list_"), "application/json", "{}", "", 401, "unauthorized",
       "Missing bearer token"},
      {"wrong token", "POST", manager_path("list_"), "application/json", "{}", "e2e-token-7f3a9d", 401,
       "unauthorized", "Wrong bearer token"},
      {"listing without token", "GET", "/rpc", "", "", "", 401, "unauthorized", nullptr},
      {"name escaping the projects folder", "POST", manager_path("open"), "application/json",
       R"({"filename": "../outside.db"})", token, 403, "forbidden", nullptr},
      {"absolute path", "POST", manager_path("open"), "application/json", R"({"filename": "/tmp/outside.db"})",
       token, 403, "forbidden", nullptr},
      {"unknown service", "POST", feactl::operation_path("tessarin.model.fea.Project_Service:99", "count"),
       "application/json", "{}", token, 404, "not_found", nullptr},
      {"unknown operation", "POST", manager_path("close"), "application/json", "{}", token, 404, "not_found",
       nullptr},
      {"unknown URL", "GET", "/index.html", "", "", token, 404, "not_found", nullptr},
      {"body over the limit", "POST", manager_path("open"), "application/json",
       R"({"filename": ")" + std::string(body_limit, 'a') + R"("})", token, 413, "too_large", nullptr},
      {"operation throws", "POST", manager_path("open"), "application/json", R"({"filename": ""})", token, 500,
       "operation_failed", "Missing property: filename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    feactl::RpcClient client({server_->url(), c.token});
    // Only the exact string "GET" selects get; every other method is sent through post with the
    // case's content type and body.
    const auto reply = std::string(c.method) == "GET" ? client.get(c.path) : client.post(c.path, c.content_type, c.body);
    EXPECT_EQ(reply.status, c.status);
    Poco::JSON::Parser parser;
    // The body must parse as a JSON object for every status; a body that is not JSON throws out of
    // the parser and fails the test instead of only the case.
    const auto error = parser.parse(reply.body).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(error->getValue<std::string>("type"), c.type);
    if (c.error) {
      EXPECT_EQ(error->getValue<std::string>("error"), c.error);
    }
  }
  // No case opens a project successfully, so the projects folder must still be empty, and the
  // "../outside.db" case must not have created its file one level above it.
  EXPECT_TRUE(std::filesystem::is_empty(server_->projects())) << "a refused open left a file behind";
  EXPECT_FALSE(std::filesystem::exists(server_->directory() / "outside.db"));
}

TEST_F(ErrorReplies, TheTokenGuardsCallsButNotTheHealthCheck) {
  feactl::RpcClient anonymous({server_->url(), ""});
  EXPECT_EQ(anonymous.get("/healthz").status, 200);

  feactl::RpcClient client(server_->endpoint());
  const auto listing = client.get("/rpc");
  EXPECT_EQ(listing.status, 200);
  EXPECT_NE(listing.body.find(manager_id()), std::string::npos);
}

// This test starts its own server rather than using the suite's one, because it checks that
// server's command line and its log and stderr output.
TEST(Server, NeverWritesItsTokenToLogsOrTheProcessList) {
  const std::string secret = "do-not-print-3b8e1f";
  ServerProcess server(ServerConfig{{"--token", secret}, {}, ""});
  // /proc/<pid>/cmdline holds the arguments separated by NUL bytes, hence the binary mode; the
  // flag must appear there but its value must not.
  std::ifstream process_list_entry("/proc/" + std::to_string(server.pid()) + "/cmdline", std::ios::binary);
  const std::string command_line((std::istreambuf_iterator<char>(process_list_entry)), {});
  EXPECT_NE(command_line.find("--token"), std::string::npos);
  EXPECT_EQ(command_line.find(secret), std::string::npos);
  feactl::RpcClient client({server.url(), secret});
  EXPECT_EQ(client.get("/rpc").status, 200);
  feactl::RpcClient wrong({server.url(), secret + "x"});
  EXPECT_EQ(wrong.get("/rpc").status, 401);
  ASSERT_EQ(server.terminate(), 0);
  // The log and stderr are searched only after terminate has returned 0, once the server has
  // exited.
  EXPECT_EQ(server.log_text().find(secret), std::string::npos);
  EXPECT_EQ(server.stderr_text().find(secret), std::string::npos);
}

// --- the projects folder -----------------------------------------------------

class ProjectPaths : public ::testing::Test {
 protected:
  // Returns the instance_id from the manager's open operation; a refusal is thrown as
  // feactl::CallFailed, which the loop below catches.
  std::string open(ServerProcess& server, const std::string& name) {
    feactl::RpcClient client(server.endpoint());
    tessarin::model::OpenProjectRequest request;
    request.filename = name;
    return feactl::call<tessarin::model::OpenProjectResponse>(client, manager_id(), "open", request).instance_id;
  }
};

TEST_F(ProjectPaths, NamesResolveInsideTheProjectsFolder) {
  ServerProcess server;
  const std::string id = open(server, "bridge.db");
  EXPECT_TRUE(std::filesystem::exists(server.projects() / "bridge.db"));
  // "./old/../bridge.db" names the same file once it is normalised, so the server must hand back
  // the same instance id instead of opening a second service on it.
  EXPECT_EQ(open(server, "./old/../bridge.db"), id) << "one file, two services";
  EXPECT_NE(open(server, "another.db"), id);

  // Three names that must be refused: one climbing out through "..", an absolute system path, and
  // an absolute path into the server's own directory, outside its projects folder.
  for (const std::string& refused :
       std::vector<std::string>{"../bridge.db", "/etc/passwd", (server.directory() / "x.db").string()}) {
    SCOPED_TRACE(refused);
    try {
      open(server, refused);
      ADD_FAILURE() << "opened";
    } catch (const feactl::CallFailed& e) {
      EXPECT_EQ(e.status(), 403);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(server.directory() / "x.db"));
}

TEST_F(ProjectPaths, AllowAnyPathLetsTheOperatorOpenFilesAnywhere) {
  // With --allow-any-path, an absolute path outside the projects folder is accepted, and the file
  // is created there.
  ServerProcess server(ServerConfig{{"--allow-any-path"}, {}, ""});
  const auto elsewhere = server.directory() / "elsewhere.db";
  EXPECT_FALSE(open(server, elsewhere.string()).empty());
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
}

}  // namespace
}  // namespace e2e
