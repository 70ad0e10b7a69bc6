// Calls per second of get_designcase through the whole server (HTTP
// transport, registry, dispatch, JSON codec, the operation and its SQLite
// query) beside the floor of the transport: a bare Poco HTTP handler that
// answers the same reply bytes with the same server settings. Both run in
// this process, taking turns, for each number of client connections.
//
//   server_throughput [MODULE_PATH] [SECONDS_PER_RUN]
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/NullStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "call_errors.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "qor/app/module_loader.h"
#include "qor/rpc4/http_server.h"
#include "qor/rpc4/path_policy.h"
#include "rpc_client.h"
#include "typed_call.h"

namespace {

namespace fea = tessarin::model::fea;
using Clock = std::chrono::steady_clock;

constexpr int connection_counts[] = {1, 8, 32};
constexpr int kTurns = 3;

// Both servers get the same worker count. The floor's keep-alive connection
// holds a worker, so fewer workers than connections would measure its
// queueing instead; the server's connections hold none, but it runs its calls
// on as many threads.
int workers_for(int connections) { return std::max(connections, 8); }

class FixedReplyHandler : public Poco::Net::HTTPRequestHandler {
 public:
  explicit FixedReplyHandler(const std::string& reply) : reply_(reply) {}
  void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
    Poco::NullOutputStream discard;
    Poco::StreamCopier::copyStream(request.stream(), discard);
    response.setContentType("application/json");
    response.setContentLength64(static_cast<Poco::Int64>(reply_.size()));
    response.send().write(reply_.data(), static_cast<std::streamsize>(reply_.size()));
  }

 private:
  const std::string& reply_;
};

class FixedReplyFactory : public Poco::Net::HTTPRequestHandlerFactory {
 public:
  explicit FixedReplyFactory(const std::string& reply) : reply_(reply) {}
  Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
    return new FixedReplyHandler(reply_);
  }

 private:
  const std::string& reply_;
};

// The floor, configured like qor::rpc4::HttpServer.
class FloorServer {
 public:
  FloorServer(const std::string& reply, int workers) : pool_(1, workers) {
    Poco::AutoPtr<Poco::Net::HTTPServerParams> params(new Poco::Net::HTTPServerParams);
    params->setMaxThreads(workers);
    params->setTimeout(Poco::Timespan(30, 0));
    params->setKeepAliveTimeout(Poco::Timespan(30, 0));
    server_ = std::make_unique<Poco::Net::HTTPServer>(
        new FixedReplyFactory(reply), pool_, Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)),
        params);
    server_->start();
  }
  ~FloorServer() {
    server_->stopAll(true);
    pool_.joinAll();
  }
  std::uint16_t port() const { return server_->port(); }

 private:
  Poco::ThreadPool pool_;
  std::unique_ptr<Poco::Net::HTTPServer> server_;
};

// Each connection calls as fast as it can for `duration`; returns calls/s.
double calls_per_second(std::uint16_t port, const std::string& path, const std::string& body, int connections,
                        std::chrono::milliseconds duration) {
  std::atomic<long> calls{0};
  std::atomic<bool> failed{false};
  const auto end = Clock::now() + duration;
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&] {
      feactl::RpcClient client({"http://127.0.0.1:" + std::to_string(port), ""});
      long mine = 0;
      while (Clock::now() < end) {
        if (client.post(path, "application/json", body).status != 200) {
          failed = true;
          break;
        }
        ++mine;
      }
      calls += mine;
    });
  }
  const auto start = Clock::now();
  for (auto& t : threads) t.join();
  if (failed) throw std::runtime_error("a call failed during the run");
  return static_cast<double>(calls) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string module_path = argc > 1 && *argv[1] ? argv[1] : FEA_MODULE_PATH;
  const auto duration = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) * 1000 : 3000);
  const auto projects = std::filesystem::temp_directory_path() / ("fea-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(projects);
  qor::rpc4::set_path_policy({projects, false});

  int exit_code = 0;
  {
    const auto plugin = qor::app::load_service(module_path, "fea_project_manager");
    plugin->start();
    try {
      fea::GetDesignCaseInfoRequest request;
      request.id = 1;
      const std::string body = feactl::encode(request, feactl::Encoding::json);

      std::printf("get_designcase over HTTP/JSON, best of %d alternating runs of %lld ms\n", kTurns,
                  static_cast<long long>(duration.count()));
      std::printf("%11s %16s %16s %7s\n", "connections", "server calls/s", "floor calls/s", "ratio");
      for (const int connections : connection_counts) {
        qor::rpc4::ServerOptions options;
        options.threads = workers_for(connections);
        qor::rpc4::HttpServer server(options);

        feactl::RpcClient setup({"http://127.0.0.1:" + std::to_string(server.port()), ""});
        tessarin::model::OpenProjectRequest open;
        open.filename = "bench.db";
        const std::string project =
            feactl::call<tessarin::model::OpenProjectResponse>(setup, fea::ProjectManager_Metadata::GlobalInstanceID,
                                                               "open", open)
                .instance_id;
        const std::string path = feactl::operation_path(project, "get_designcase");
        const std::string reply = setup.call(project, "get_designcase", "application/json", body);

        // Runs on a shared 2-core machine swing by a third from one to the
        // next, so server and floor take turns and each keeps its best run.
        FloorServer floor(reply, workers_for(connections));
        double served = 0;
        double bare = 0;
        for (int turn = 0; turn < kTurns; ++turn) {
          served = std::max(served, calls_per_second(server.port(), path, body, connections, duration));
          bare = std::max(bare, calls_per_second(floor.port(), path, body, connections, duration));
        }
        std::printf("%11d %16.0f %16.0f %7.2f\n", connections, served, bare, served / bare);
      }
    } catch (const std::exception& e) {
      std::cerr << "server_throughput: " << e.what() << std::endl;
      exit_code = 1;
    }
    plugin->stop();
  }
  std::filesystem::remove_all(projects);
  return exit_code;
}
