// Clients that hold connections open, trickle, or send what no client should,
// against the server as an operator runs it: everyone else is still served,
// each gets an answer that says what was wrong, and SIGTERM still ends the
// server promptly. Every count and wait here is bounded.
#include <gtest/gtest.h>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <memory>
#include <string>
#include <vector>

#include "http_client.h"
#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using rpc_test::parse_raw_reply;
using rpc_test::RawConnection;
using rpc_test::Trickler;

constexpr int idle_connections = 100;
constexpr int tricklers = 8;
constexpr int kept_alive_clients = 16;  // twice the server's workers

// A complete request: the refused client sends it in one write, and each Trickler is constructed
// with it.
const std::string healthz_request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// length_fields goes just before the blank line that ends the head, so each field must end in
// "\r\n"; an empty string gives a head with no length field at all.
std::string manager_post_head(std::string_view length_fields) {
  return "POST " + feactl::operation_path(manager_id(), "list_") +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + std::string(length_fields) + "\r\n";
}

// The clients of the sort that used to take the server's workers for as long
// as they stayed.
struct HostileCrowd {
  // The crowd holds 100 connections that send nothing, 16 clients that each complete one list_
  // call and then keep their connection, and 8 tricklers. All of them stay open for as long as the
  // crowd object lives.
  explicit HostileCrowd(const ServerProcess& server) {
    for (int i = 0; i < idle_connections; ++i) idle.push_back(std::make_unique<RawConnection>(server.port()));
    for (int i = 0; i < kept_alive_clients; ++i) {
      kept_alive.push_back(std::make_unique<feactl::RpcClient>(server.endpoint()));
      feactl::call<tessarin::model::ProjectList>(*kept_alive.back(), manager_id(), "list_",
                                                 tessarin::model::ListProjectRequest{});
    }
    for (int i = 0; i < tricklers; ++i)
      trickling.push_back(std::make_unique<Trickler>(server.port(), healthz_request, 200ms));
  }

  std::vector<std::unique_ptr<RawConnection>> idle;
  std::vector<std::unique_ptr<feactl::RpcClient>> kept_alive;
  std::vector<std::unique_ptr<Trickler>> trickling;
};

TEST(HostileClients, OpenAndTricklingConnectionsDoNotStopTheService) {
  ServerProcess server;
  const HostileCrowd crowd(server);

  // The newcomer gets a 5 second timeout, so a server whose workers are all held fails this step
  // instead of hanging.
  feactl::RpcClient newcomer(server.endpoint(), 5s);
  EXPECT_EQ(newcomer.get("/healthz").status, 200);
  ProjectSession project(server.endpoint(), "served.db");
  const auto cases = project.call<fea::DesignCaseInfoReply>("get_designcase", fea::GetDesignCaseInfoRequest{});
  ASSERT_EQ(cases.dc_infos.size(), 1u);
  EXPECT_EQ(cases.dc_infos[0].name, "default");
}

TEST(HostileClients, BadFramingIsAnsweredWithTheErrorBody) {
  ServerProcess server(ServerConfig{{"--body-limit", "1024"}, {}, ""});
  // 64 KiB of body against the server's --body-limit of 1024.
  const std::string over_limit(64 * 1024, 'x');
  const struct {
    const char* name;
    std::string request;
    int status;
    const char* type;
  } cases[] = {
      {"length not a number", manager_post_head("Content-Length: abc\r\n") + "{}", 400, "bad_request"},
      {"overflowing length", manager_post_head("Content-Length: 18446744073709551616\r\n") + "{}", 400,
       "bad_request"},
      {"two lengths", manager_post_head("Content-Length: 2\r\nContent-Length: 2\r\n") + "{}", 400, "bad_request"},
      {"no length", manager_post_head("") + "{}", 411, "length_required"},
      {"over the limit without Expect",
       manager_post_head("Content-Length: " + std::to_string(over_limit.size()) + "\r\n") + over_limit, 413,
       "too_large"},
  };
  for (const auto& c : cases) {
    // Each case is sent three times, on a fresh connection each time, so a malformed request must
    // also leave the server able to answer the next one the same way.
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(std::string(c.name) + ", attempt " + std::to_string(attempt));
      RawConnection client(server.port());
      client.write(c.request);
      const auto reply = parse_raw_reply(client.read_all(5s));
      ASSERT_EQ(reply.status, c.status) << reply.head;
      const auto error = Poco::JSON::Parser().parse(reply.body).extract<Poco::JSON::Object::Ptr>();
      EXPECT_EQ(error->getValue<std::string>("type"), c.type);
    }
  }
}

TEST(HostileClients, ConnectionsBeyondTheCapAreRefusedWith503) {
  ServerProcess server(ServerConfig{{"--max-connections", "10"}, {}, ""});
  std::vector<std::unique_ptr<RawConnection>> open;
  // These 10 idle connections fill the --max-connections cap, so the eleventh is answered with 503
  // rather than left waiting.
  for (int i = 0; i < 10; ++i) open.push_back(std::make_unique<RawConnection>(server.port()));

  RawConnection refused(server.port());
  refused.write(healthz_request);
  const auto reply = parse_raw_reply(refused.read_all(5s));
  ASSERT_EQ(reply.status, 503) << reply.head;
  EXPECT_NE(reply.body.find("\"type\":\"unavailable\""), std::string::npos) << reply.body;
}

TEST(HostileClients, SigtermEndsTheServerDespiteOpenAndTricklingClients) {
  ServerProcess server;
  const HostileCrowd crowd(server);
  // The crowd is still connected while terminate waits, at most 15 seconds, for an exit code of 0.
  EXPECT_EQ(server.terminate(15s), 0);
}

}  // namespace
}  // namespace e2e
