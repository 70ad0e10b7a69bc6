// Numbered requests sent one after the other until the server is killed at a
// random instant.
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rpc_client.h"
#include "server_process.h"

namespace crash {

struct Writes {
  std::vector<int> acknowledged;  // answered with success
  std::optional<int> in_flight;   // sent, or about to be, when the server died
  std::string unexpected;         // an error reply, which no request here should get
};

using Request = std::function<void(feactl::RpcClient&, int number)>;

// Sends request `first`, `first` + 1, ... from a thread of its own while this
// one waits a random time and then kills the server with SIGKILL.
Writes write_until_killed(e2e::ServerProcess& server, int first, const Request& request, std::mt19937& random);

}  // namespace crash
