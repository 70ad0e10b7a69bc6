// The server as an operator meets it: its command line, starting, and
// stopping on a signal without cutting calls off.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "child_process.h"
#include "http_client.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

// Runs the binary with only --help and expects exit code 0 and every listed flag name somewhere in
// standard output; each failing expectation is tagged with the flag that was not found.
TEST(ServerCommandLine, HelpNamesEveryFlag) {
  Command command;
  command.arguments = {server_executable(), "--help"};
  const auto help = run(command);
  EXPECT_EQ(help.exit_code, 0);
  for (const char* flag : {"--listen", "--port", "--projects", "--allow-any-path", "--token", "--log-file",
                           "--log-level", "--module", "--body-limit", "--threads", "--max-connections",
                           "--max-open-projects", "--sql-time-limit"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

// Every case starts from the same base command, the server plus a throwaway projects folder, and
// appends its own flags; the test expects 2 for flags that cannot be parsed and 1 for settings
// that parse but cannot be served.
TEST(ServerCommandLine, RefusesWhatItCannotServe) {
  const auto directory = make_temp_directory();
  const std::string projects = (directory / "projects").string();
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    int exit_code;
    const char* message;
  };
  // The last two cases pass --port 0 along with the flag under test. The module path points into
  // the fresh temporary directory, where no such file was ever created.
  const Case cases[] = {
      {"unknown flag", {"--colour"}, 2, "unrecognised option"},
      {"port out of range", {"--port", "70000"}, 2, "--port"},
      {"negative body limit", {"--body-limit", "-1"}, 2, "--body-limit"},
      {"no connections", {"--max-connections", "0"}, 2, "--max-connections"},
      {"no open projects", {"--max-open-projects", "0"}, 2, "--max-open-projects"},
      {"negative time limit", {"--sql-time-limit", "-1"}, 2, "--sql-time-limit"},
      {"time limit that is no number", {"--sql-time-limit", "soon"}, 2, "sql-time-limit"},
      {"unknown log level", {"--log-level", "debug"}, 2, "--log-level"},
      {"beyond loopback without a token", {"--port", "0", "--listen", "0.0.0.0"}, 1, "token"},
      {"missing module", {"--port", "0", "--module", (directory / "none.so").string()}, 1, "none.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Command command;
    command.arguments = {server_executable(), "--projects", projects};
    command.arguments.insert(command.arguments.end(), c.flags.begin(), c.flags.end());
    // The 30 second limit bounds a server that accepts the flags and goes on serving instead of
    // exiting.
    const auto finished = run(command, std::chrono::seconds(30));
    EXPECT_EQ(finished.exit_code, c.exit_code);
    EXPECT_NE(finished.err.find(c.message), std::string::npos) << finished.err;
    // No "listening" in standard output shows that the server refused before it ever announced a
    // port.
    EXPECT_EQ(finished.out.find("listening"), std::string::npos);
  }
  std::filesystem::remove_all(directory);
}

// The usual soft limit of open files is below the default connection cap; the
// server raises it at start, as far as the hard limit allows, to fit its
// connections and its open projects.
TEST(ServerLifecycle, RaisesTheOpenFileLimitToFitItsConnections) {
  // The soft open-file limit of the test process itself is lowered to 64 so that the child
  // inherits it. The inherited values are kept so they can be put back afterwards.
  rlimit inherited{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &inherited), 0);
  // The server cannot raise its soft limit above the hard one, so a hard limit below 1024 leaves
  // no room for the test to prove anything.
  if (inherited.rlim_max != RLIM_INFINITY && inherited.rlim_max < 1024) GTEST_SKIP() << "hard limit too low";
  rlimit low = inherited;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::unique_ptr<ServerProcess> server;
  try {
    // A cap of 200 connections needs more descriptors than the inherited 64.
    server = std::make_unique<ServerProcess>(ServerConfig{{"--max-connections", "200"}, {}, ""});
  } catch (...) {
    // The limit is restored on failure too, so a server that fails to start does not leave the
    // rest of the test run at 64 files.
    setrlimit(RLIMIT_NOFILE, &inherited);
    throw;
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &inherited), 0);

  std::vector<std::unique_ptr<rpc_test::RawConnection>> idle;
  // 150 connections stay held in the vector for the rest of the test, well past the 64 descriptors
  // the server started with. The health check below only succeeds if the server raised its limit.
  for (int i = 0; i < 150; ++i) idle.push_back(std::make_unique<rpc_test::RawConnection>(server->port()));
  feactl::RpcClient client(server->endpoint(), std::chrono::seconds(5));
  EXPECT_EQ(client.get("/healthz").status, 200);
  EXPECT_EQ(server->log_text().find("open file limit"), std::string::npos) << server->log_text();
}

// The server creates the projects folder itself. Its listening line names that folder by its
// canonical path, so the test compares against the canonical form.
TEST(ServerLifecycle, StartsWithTheProjectsFolderAndSaysWhereItListens) {
  ServerProcess server;
  EXPECT_TRUE(std::filesystem::is_directory(server.projects()));
  EXPECT_NE(server.listening_line().find(std::filesystem::canonical(server.projects()).string()),
            std::string::npos);
  EXPECT_NE(server.log_text().find("Starting ProjectManager_Service_Impl"), std::string::npos);
}

// Clients keep calling while the server is told to stop: every call either
// gets its whole reply or finds no server; none gets a broken reply, and the
// plug-in stops only after the transport.
TEST(ServerLifecycle, StopsOnSigtermAfterTheCallsInFlight) {
  // Four threads each repeat an open of their own file followed by a list until the server goes
  // away.
  ServerProcess server;
  constexpr int clients = 4;
  constexpr int calls_per_client = 5000;  // far more than fit before the signal
  std::atomic<int> answered{0}, refused{0}, broken{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      feactl::RpcClient client(server.endpoint());
      tessarin::model::OpenProjectRequest open;
      open.filename = "busy-" + std::to_string(c) + ".db";
      for (int i = 0; i < calls_per_client; ++i) {
        try {
          // Each client opens its own file name, busy-0.db to busy-3.db, so the clients never
          // share a project.
          feactl::call<tessarin::model::OpenProjectResponse>(client, manager_id(), "open", open);
          const auto list = feactl::call<tessarin::model::ProjectList>(client, manager_id(), "list_",
                                                                       tessarin::model::ListProjectRequest{});
          // A list taken right after a successful open should hold at least that project, so an
          // empty list counts as a broken reply.
          if (list.projects.empty()) ++broken; else ++answered;
        } catch (const feactl::CannotConnect&) {
          ++refused;
          return;
        } catch (const std::exception&) {
          ++broken;
          return;
        }
      }
    });
  }
  // The signal waits until at least 50 calls were answered, or 20 seconds have passed, so that
  // calls are in flight when it arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered < 50 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // terminate sends SIGTERM and returns the exit code, and the test expects a clean 0.
  EXPECT_EQ(server.terminate(), 0);
  for (auto& t : threads) t.join();

  EXPECT_EQ(broken, 0);
  EXPECT_GT(refused, 0) << "the clients finished before the signal; nothing was in flight";
  const std::string log = server.log_text();
  const auto stopping = log.find("Stopping ProjectManager_Service_Impl");
  const auto stopped = log.find("Stopped ProjectManager_Service_Impl");
  ASSERT_NE(stopping, std::string::npos) << log;
  ASSERT_NE(stopped, std::string::npos) << log;
  // Comparing the offsets in the log shows that the stopping message was written before the
  // stopped one.
  EXPECT_LT(stopping, stopped);
}

}  // namespace
}  // namespace e2e
