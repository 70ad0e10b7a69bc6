/*
 * Checks the console and file sinks. Each sink comes from add_console_sink or add_file_sink with a
 * minimum severity and is held by AttachedSink, which removes it from the Boost core when the
 * scope ends. Written lines are split with linesOf and matched by expectLine against a local time
 * stamp with microseconds, the severity in brackets and the message. The stamp is also compared
 * with independently formatted clock readings, and the file sink is checked for appending and
 * flushing.
 */
#include "qor/log/sinks.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <chrono>
#include <ctime>
#include <thread>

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
  // Removal in the destructor also runs when an assertion returns early, so a failed test does not
  // leave the sink attached to the shared core.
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
  // Compiled once; match_continuous anchors the stamp at the start of the line, and what follows
  // it must be exactly "[severity] message".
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
    // The process id in the name keeps parallel test processes out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("log_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// Minimum warning drops the info line; level 9 has no name and is printed as "9"; the line after
// the sink's scope is absent because the sink is gone.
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

// The local time of `time` as the sinks write it, computed independently.
std::string localTimeText(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto second = floor<seconds>(time);
  const std::time_t t = system_clock::to_time_t(second);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  char micros[32];
  std::snprintf(micros, sizeof micros, ".%06lld",
                static_cast<long long>(duration_cast<microseconds>(time - second).count()));
  return std::string(text, length) + micros;
}

TEST(ConsoleSinkTest, TimeIsTheClockReadWhenTheLineIsWritten) {
  capture keeps_other_sinks_quiet;
  std::ostringstream out;
  std::vector<std::pair<std::string, std::string>> bounds;
  {
    AttachedSink sink(add_console_sink(info, out));
    // Lines over a few milliseconds: each time stamp must lie between the
    // clock read just before and just after its line, whichever seconds and
    // milliseconds they fall in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const auto before = std::chrono::system_clock::now();
      QOR_LOG(0) << "tick";
      bounds.emplace_back(localTimeText(before),
                          localTimeText(std::chrono::system_clock::now()));
    }
  }
  std::istringstream in(out.str());
  const auto lines = linesOf(in);
  ASSERT_EQ(lines.size(), bounds.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Cuts the stamp at the length of the bound text, so the rest must be " [info] tick" exactly.
    const std::string time = lines[i].substr(0, bounds[i].first.size());
    EXPECT_LE(bounds[i].first, time) << lines[i];
    EXPECT_GE(bounds[i].second, time) << lines[i];
    EXPECT_EQ(lines[i].substr(time.size()), " [info] tick");
  }
}

// The trailing newline of a message is not doubled, so three lines come out; an empty message
// still gives a line ending in "[info] ".
TEST(ConsoleSinkTest, WritesPlainBoostRecordsAndEndsEveryLineOnce) {
  capture keeps_other_sinks_quiet;
  std::ostringstream out;
  {
    AttachedSink sink(add_console_sink(info, out));
    BOOST_LOG_SEV(get_global_log(), warning) << L"plain \u00FC " << 5;
    QOR_LOG(0) << "ends with its own newline\n";
    QOR_LOG(0) << "";
  }
  std::istringstream in(out.str());
  const auto lines = linesOf(in);
  ASSERT_EQ(lines.size(), 3u) << out.str();
  expectLine(lines[0], "warning", "plain \xC3\xBC 5");
  expectLine(lines[1], "info", "ends with its own newline");
  expectLine(lines[2], "info", "");
}

TEST(ConsoleSinkTest, LinesOfConcurrentThreadsArriveWhole) {
  capture keeps_other_sinks_quiet;
  constexpr int kThreads = 2;
  constexpr int kLines = 2000;
  std::ostringstream out;
  {
    AttachedSink sink(add_console_sink(info, out));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        // Filler lengths of 40 and 70 differ per thread, so a torn or mixed line fails the exact
        // match.
        const std::string filler(40 + t * 30, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i) {
          QOR_LOG(0) << t << ' ' << i << " Gr\xC3\xB6\xC3\x9F" "e " << filler << ' ' << 0.5 * i;
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  std::istringstream in(out.str());
  const auto lines = linesOf(in);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    // The message starts after "] ", and its first number is the thread.
    const std::size_t start = line.find("] ") + 2;
    const int t = std::stoi(line.substr(start));
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    const int i = next[t]++;
    std::ostringstream half;
    // Formats 0.5 * i as a default stream would, so 1.5 for i = 3, matching what the logger wrote.
    half << 0.5 * i;
    expectLine(line, "info",
               std::to_string(t) + ' ' + std::to_string(i) + " Gr\xC3\xB6\xC3\x9F" "e " +
                   std::string(40 + t * 30, static_cast<char>('a' + t)) + ' ' + half.str());
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

using FileSinkTest = TempDir;

TEST_F(FileSinkTest, AppendsFlushedLines) {
  // The name holds a space and a percent sign; the earlier run's line must survive, so the sink
  // appends.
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

// The parent directory does not exist, so add_file_sink must throw runtime_error naming the path.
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
