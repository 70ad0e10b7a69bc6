/*
 * Sends numbered requests from a writer thread until the kill ends its connection. A failure to
 * connect ends the run quietly, and any other exception is kept as the unexpected error. The
 * thread is joined before the results are returned.
 */
#include "writes_until_killed.h"

#include <chrono>
#include <thread>

#include "call_errors.h"

namespace crash {

Writes write_until_killed(e2e::ServerProcess& server, int first, const Request& request, std::mt19937& random) {
  Writes writes;
  std::thread writer([&] {
    feactl::RpcClient client(server.endpoint());
    for (int number = first;; ++number) {
      // Set before each send, so after the kill it names the request that may have reached the
      // server.
      writes.in_flight = number;
      try {
        request(client, number);
      } catch (const feactl::CannotConnect&) {
        return;
      } catch (const std::exception& e) {
        writes.unexpected = e.what();
        return;
      }
      writes.acknowledged.push_back(number);
    }
  });
  std::uniform_int_distribution<int> delay_ms(20, 400);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
  server.kill_now();
  writer.join();
  return writes;
}

}  // namespace crash
