// How long a new client waits for /healthz and for get_designcase while 500
// idle connections and 16 clients trickling one byte per second are open to
// the same server, beside the same calls to a server nobody else uses. The
// server is the built fea-server with its defaults, as the README starts it.
//
//   hostile_clients_bench [SAMPLES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"
#include "project_session.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int idle_connections = 500;
constexpr int tricklers = 16;

struct Latencies {
  std::vector<double> healthz_ms;
  std::vector<double> designcase_ms;
};

template <typename Call>
double milliseconds_of(Call call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every sample is a new client on a new connection. The samples end well
// inside the server's idle timeout, so the idle connections stay open.
Latencies measure(const e2e::ServerProcess& server, const std::string& project, int samples) {
  Latencies latencies;
  for (int i = 0; i < samples; ++i) {
    latencies.healthz_ms.push_back(milliseconds_of([&] {
      feactl::RpcClient client(server.endpoint(), 5s);
      if (client.get("/healthz").status != 200) throw std::runtime_error("/healthz failed");
    }));
    latencies.designcase_ms.push_back(milliseconds_of([&] {
      feactl::RpcClient client(server.endpoint(), 5s);
      feactl::call<e2e::fea::DesignCaseInfoReply>(client, project, "get_designcase",
                                                  e2e::fea::GetDesignCaseInfoRequest{});
    }));
    std::this_thread::sleep_for(100ms);
  }
  return latencies;
}

void print_row(const char* name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("  %-36s median %7.2f ms   max %7.2f ms\n", name, values[values.size() / 2], values.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  try {
    e2e::ServerProcess server;
    const std::string project = e2e::ProjectSession(server.endpoint(), "bench.db").id();
    const auto quiet = measure(server, project, samples);

    std::vector<std::unique_ptr<rpc_test::RawConnection>> idle;
    for (int i = 0; i < idle_connections; ++i) idle.push_back(std::make_unique<rpc_test::RawConnection>(server.port()));
    std::vector<std::unique_ptr<rpc_test::Trickler>> trickling;
    for (int i = 0; i < tricklers; ++i)
      trickling.push_back(std::make_unique<rpc_test::Trickler>(
          server.port(), "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 1s));
    const auto crowded = measure(server, project, samples);

    std::printf("a new client's call on a new connection, %d samples each\n", samples);
    std::printf("no other client:\n");
    print_row("/healthz", quiet.healthz_ms);
    print_row("get_designcase", quiet.designcase_ms);
    std::printf("%d idle connections, %d clients trickling 1 byte/s:\n", idle_connections, tricklers);
    print_row("/healthz", crowded.healthz_ms);
    print_row("get_designcase", crowded.designcase_ms);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hostile_clients_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
