#include "qor/log/sinks.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/log/core/core.hpp>
#include <gtest/gtest.h>

#include "qor/log/capture.h"
#include "qor/log/global_log.h"

namespace qor::log {
namespace {

// Removes the sink when the test ends, pass or fail.
class AttachedSink {
 public:
  explicit AttachedSink(sink_handle sink) : sink_(std::move(sink)) {}
  ~AttachedSink() { boost::log::core::get()->remove_sink(sink_); }

 private:
  sink_handle sink_;
};

std::vector<std::string> linesOf(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void expectLine(const std::string& line, const std::string& severity,
                const std::string& message) {
  static const std::regex time(
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6} )");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(line, match, time,
                                std::regex_constants::match_continuous))
      << line;
  EXPECT_EQ(match.suffix().str(), "[" + severity + "] " + message);
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("log_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST(ConsoleSinkTest, WritesTimeSeverityAndMessageFromTheMinimum) {
  capture keeps_other_sinks_quiet;
  std::ostringstream out;
  {
    AttachedSink sink(add_console_sink(warning, out));
    QOR_LOG(0) << "progress is below the minimum";
    QOR_LOG(1) << "a warning";
    QOR_LOG(2) << "Gr\xC3\xB6\xC3\x9F" "e";
    QOR_LOG(9) << "unnamed";
  }
  QOR_LOG(2) << "after removal";

  std::istringstream in(out.str());
  const auto lines = linesOf(in);
  ASSERT_EQ(lines.size(), 3u) << out.str();
  expectLine(lines[0], "warning", "a warning");
  expectLine(lines[1], "error", "Gr\xC3\xB6\xC3\x9F" "e");
  expectLine(lines[2], "9", "unnamed");
}

using FileSinkTest = TempDir;

TEST_F(FileSinkTest, AppendsFlushedLines) {
  const auto path = dir_ / "server 100%.log";
  std::ofstream(path) << "earlier run\n";
  AttachedSink sink(add_file_sink(info, path));
  QOR_LOG(0) << "Starting ProjectManager_Service_Impl";

  // Read while the sink is still attached: lines are flushed as written.
  std::ifstream in(path);
  const auto lines = linesOf(in);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "earlier run");
  expectLine(lines[1], "info", "Starting ProjectManager_Service_Impl");
}

TEST_F(FileSinkTest, RefusesAPathItCannotOpen) {
  const auto path = dir_ / "missing" / "server.log";
  try {
    add_file_sink(info, path);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Could not open log file: " + path.string());
  }
}

}  // namespace
}  // namespace qor::log
