/*
 * Checks capture, which collects records sent through the global logger as severity plus UTF-8
 * text, whether they come from QOR_LOG or plain BOOST_LOG_SEV. The tests cover exact text and
 * order, clear(), a second translation unit sharing the logger, byte-for-byte narrow text, wide
 * text turned into UTF-8, operands left unevaluated when the core or a threshold refuses a record,
 * per-thread order and severity names.
 */
#include "qor/log/capture.h"

#include <string>
#include <thread>
#include <vector>

#include <boost/log/core/core.hpp>
#include <boost/log/expressions.hpp>
#include <gtest/gtest.h>

#include "other_call_site.h"
#include "qor/log/global_log.h"

namespace qor::log {
namespace {

TEST(CaptureTest, KeepsExactLinesInOrderWithSeverities) {
  capture log;
  const std::string id = "tessarin.model.fea.Project_Service:0";
  // The numeric levels map as the expected list shows: 0 is info, 2 is error, and 7 has no name
  // but is still captured as level 7.
  QOR_LOG(0) << id << ": imported " << 42 << " objects";
  QOR_LOG(2) << id << ": get_table failed: " << 1.5;
  QOR_LOG(warning) << L"wide " << 'c';
  QOR_LOG(7) << "no name";

  const std::vector<captured_line> expected = {
      {info, id + ": imported 42 objects"},
      {error, id + ": get_table failed: 1.5"},
      {warning, "wide c"},
      {static_cast<severity_level>(7), "no name"},
  };
  EXPECT_EQ(log.lines(), expected);

  log.clear();
  QOR_LOG(0) << "after clear";
  EXPECT_EQ(log.texts(), std::vector<std::string>{"after clear"});
}

TEST(CaptureTest, EveryCallSiteWritesToOneLogger) {
  // The logger seen from other_call_site.cpp is the same object, and its warning line lands in the
  // same capture.
  EXPECT_EQ(testing::logger_seen_elsewhere(), &get_global_log());
  capture log;
  QOR_LOG(0) << "here";
  testing::log_elsewhere("there");
  EXPECT_EQ(log.lines(), (std::vector<captured_line>{{info, "here"},
                                                    {warning, "there"}}));
}

struct Utf8Case {
  const char* name;
  std::string text;
};

// Narrow text passes through byte for byte, even invalid or truncated UTF-8, an encoded surrogate,
// an overlong form and an embedded NUL.
TEST(CaptureTest, NarrowTextComesOutUnchanged) {
  const Utf8Case cases[] = {
      {"ASCII", "plain"},
      {"two-byte characters", "Gr\xC3\xB6\xC3\x9F" "e"},
      {"three and four bytes", "\xE2\x88\x85 \xF0\x9D\x84\x9E"},
      {"invalid bytes", "bad \xFF\xFE end"},
      {"sequence cut off at the end", "cut \xE2\x88"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"overlong slash", "\xC0\xAF"},
      {"NUL inside", std::string("a\0b", 3)},
  };
  capture log;
  for (const auto& c : cases) {
    log.clear();
    QOR_LOG(0) << c.text;
    ASSERT_EQ(log.texts().size(), 1u) << c.name;
    EXPECT_EQ(log.texts()[0], c.text) << c.name;
  }
}

TEST(CaptureTest, WideTextComesOutAsUtf8) {
  capture log;
  QOR_LOG(0) << L"\u00FC \U0001D11E";
  // A sequence split over two pieces of narrow text is rejoined on output.
  QOR_LOG(0) << std::string("\xC3") << std::string("\xBC");
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{"\xC3\xBC \xF0\x9D\x84\x9E", "\xC3\xBC"}));
}

// Counts how often it is formatted.
struct Counted {
  int* count;
};
// Only a std::wostream overload exists, so count rises each time QOR_LOG formats a Counted.
std::wostream& operator<<(std::wostream& out, const Counted& counted) {
  ++*counted.count;
  return out << L"counted";
}

std::string countedText(int* count) {
  ++*count;
  return "text";
}

// With logging disabled the count stays 0, so not even ++count inside the statement runs: operands
// are evaluated only for accepted records. Under the filter of error and above, only the
// QOR_LOG(2) line is formatted, giving a count of 1.
TEST(CaptureTest, NothingIsFormattedForRecordsTheCoreRefuses) {
  auto core = boost::log::core::get();
  capture log;
  int count = 0;

  core->set_logging_enabled(false);
  QOR_LOG(0) << Counted{&count};
  QOR_LOG(2) << countedText(&count) << ++count;
  core->set_logging_enabled(true);
  EXPECT_EQ(count, 0);

  core->set_filter(boost::log::expressions::attr<severity_level>("Severity") >= error);
  QOR_LOG(0) << Counted{&count};
  QOR_LOG(1) << countedText(&count) << ++count;
  QOR_LOG(2) << Counted{&count};
  core->reset_filter();
  EXPECT_EQ(count, 1);

  EXPECT_EQ(log.lines(), (std::vector<captured_line>{{error, "counted"}}));
}

TEST(CaptureTest, ThresholdRefusesLowerLinesOfEveryKind) {
  capture log;
  int count = 0;

  // A threshold of warning drops info lines from both QOR_LOG and plain BOOST_LOG_SEV without
  // formatting them; once lowered to info, the later Counted is formatted, so count ends at 1.
  set_threshold(warning);
  QOR_LOG(0) << Counted{&count};
  BOOST_LOG_SEV(get_global_log(), info) << L"plain info";
  QOR_LOG(1) << "warning";
  BOOST_LOG_SEV(get_global_log(), error) << L"plain error";
  set_threshold(info);
  QOR_LOG(0) << Counted{&count};
  boost::log::core::get()->reset_filter();

  EXPECT_EQ(count, 1);
  EXPECT_EQ(log.lines(), (std::vector<captured_line>{
                             {warning, "warning"}, {error, "plain error"}, {info, "counted"}}));
}

// Threads may interleave, but each thread's lines must arrive with i running from 0 to 199 without
// gaps.
TEST(CaptureTest, KeepsEachThreadsLinesInOrder) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  capture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) QOR_LOG(0) << t << ' ' << i;
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<int> next(kThreads, 0);
  for (const std::string& text : log.texts()) {
    const int t = std::stoi(text);
    const int i = std::stoi(text.substr(text.find(' ') + 1));
    EXPECT_EQ(i, next[t]) << text;
    next[t] = i + 1;
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST(SeverityTest, NamesRoundTrip) {
  for (severity_level level : {info, warning, error}) {
    EXPECT_EQ(severity_from_name(severity_name(level)), level);
  }
  // An unnamed level has an empty name, and an unknown or empty name gives nullopt.
  EXPECT_EQ(severity_name(static_cast<severity_level>(5)), "");
  EXPECT_EQ(severity_from_name("fatal"), std::nullopt);
  EXPECT_EQ(severity_from_name(""), std::nullopt);
}

}  // namespace
}  // namespace qor::log
