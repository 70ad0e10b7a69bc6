// Several clients at once, each on a project of its own and all on one
// shared project: nothing is lost, nothing is mixed up, and one file keeps
// one service however many clients open it at the same moment.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

// 4 clients × 5 batches × 3 entities gives 60 entities in the shared project.
constexpr int clients = 4;
constexpr int batches = 5;
constexpr int entities_per_batch = 3;

std::string guid_of(int client, int batch, int entity) {
  return "c" + std::to_string(client) + "-b" + std::to_string(batch) + "-e" + std::to_string(entity);
}

fea::CREATE batch_of_points(int client, int batch) {
  fea::CREATE request;
  for (int e = 0; e < entities_per_batch; ++e) {
    fea::Entity entity;
    entity.type = 0;
    // batch * 10 + e stays below 1000, so numbers never collide across clients: client 2, batch 3,
    // entity 1 gives 2031 and guid "c2-b3-e1".
    entity.no = client * 1000 + batch * 10 + e;
    entity.guid = guid_of(client, batch, e);
    entity.spt.set().position.x = entity.no;
    request.entities.push_back(entity);
  }
  return request;
}

// A multiset, so an entity stored twice counts twice and breaks the comparison.
std::multiset<std::string> guids_in(ProjectSession& project) {
  std::multiset<std::string> guids;
  for (const auto& entity : project.call<fea::ALL_ENTITIES_ID>("get_objects_id", fea::GET_ALL_ENTITIES_ID{}).entities)
    guids.insert(entity.guid);
  return guids;
}

TEST(ConcurrentClients, OwnAndSharedProjectsStayConsistent) {
  ServerProcess server(ServerConfig{{"--threads", "8"}, {}, ""});
  std::mutex mutex;
  std::set<std::string> shared_ids;
  // Only the first CallFailed is kept, and it is rethrown after the join so its details reach
  // gtest. Other exceptions are kept as text. Nothing may escape a thread, since that would call
  // std::terminate.
  std::optional<feactl::CallFailed> failure;
  std::vector<std::string> other_errors;

  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      try {
        ProjectSession own(server.endpoint(), "own-" + std::to_string(c) + ".db");
        ProjectSession shared(server.endpoint(), "shared.db");
        {
          std::lock_guard lock(mutex);
          // If every client's id for shared.db is equal, every simultaneous open reached the same
          // service.
          shared_ids.insert(shared.id());
        }
        for (int b = 0; b < batches; ++b) {
          // Writes to the own and the shared project alternate, so writes from different threads
          // to the shared file interleave.
          own.call<tessarin::GenericReply>("add_object", batch_of_points(c, b));
          shared.call<tessarin::GenericReply>("add_object", batch_of_points(c, b));
        }
        std::multiset<std::string> expected;
        for (int b = 0; b < batches; ++b)
          for (int e = 0; e < entities_per_batch; ++e) expected.insert(guid_of(c, b, e));
        if (guids_in(own) != expected) throw std::runtime_error("client " + std::to_string(c) + " lost or gained entities");
      } catch (const feactl::CallFailed& e) {
        std::lock_guard lock(mutex);
        if (!failure) failure = e;
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex);
        other_errors.push_back(e.what());
      }
    });
  }
  // The lambdas capture locals by reference, so every thread must be joined before those locals
  // are checked.
  for (auto& t : threads) t.join();

  EXPECT_EQ(other_errors, std::vector<std::string>{});
  EXPECT_EQ(shared_ids.size(), 1u) << "one file, several services";
  if (failure) throw *failure;
  // A new session opened after all threads checks that each of the 60 guids is in the shared file
  // exactly once.
  ProjectSession shared(server.endpoint(), "shared.db");
  std::multiset<std::string> expected;
  for (int c = 0; c < clients; ++c)
    for (int b = 0; b < batches; ++b)
      for (int e = 0; e < entities_per_batch; ++e) expected.insert(guid_of(c, b, e));
  EXPECT_EQ(guids_in(shared), expected);
}

}  // namespace
}  // namespace e2e
