// A request body that declares far more than it holds costs the server no
// more memory than the body itself: decoding fails with 400 before anything
// is allocated for what never arrived.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "project_session.h"
#include "server_process.h"

namespace e2e {
namespace {

// The process's peak resident set so far, in KiB.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

// Marshalled Compact Binary v1 of a CREATE whose entity list counts one
// entity per byte that follows, the least an entity can take; the bytes are
// 0xFF, which starts no entity.
std::string oversold_create(std::size_t size) {
  std::string body = {'\x43', '\x42', '\x01', '\x00', '\x0B', '\x0A'};
  std::uint32_t count = std::uint32_t(size - body.size() - 4);
  for (int i = 0; i < 3; ++i) body.push_back(char(((count >> (7 * i)) & 0x7F) | 0x80));
  body.push_back(char(count >> 21));
  body.resize(size, '\xFF');
  return body;
}

TEST(RequestMemory, ADeclaredListCostsOnlyWhatArrives) {
  ServerProcess server;
  ProjectSession project(server.endpoint(), "hostile.db");
  const long before = peak_resident_kib(server.pid());

  const auto reply = project.client().post(feactl::operation_path(project.id(), "add_object"),
                                           "application/x-bond-compact-binary", oversold_create(4 << 20));
  EXPECT_EQ(reply.status, 400) << reply.body;
  EXPECT_LT(peak_resident_kib(server.pid()) - before, 64 * 1024);
}

}  // namespace
}  // namespace e2e
