// What QOR_LOG makes of what is streamed into it, as any sink of the logger
// sees it.
#include "qor/log/global_log.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/log/core/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "qor/log/capture.h"

namespace qor::log {
namespace {

// write streams one line through QOR_LOG; expected is the single text capture should hold after
// it.
struct ValueCase {
  const char* name;
  std::function<void()> write;
  std::string expected;
};

// Values come out as a default std::ostream formats them: bool as 1 and 0, the char types as
// characters, 0.1 + 0.2 as 0.3 at six significant digits, an enumerator as its number, a path
// quoted. Wide text turns into UTF-8, and the lone surrogate 0xD800 becomes the replacement
// character. Manipulators hold within one line only, so the next line prints 255 in decimal.
TEST(LineTest, WritesEachKindOfValueAsAStreamWould) {
  const std::string text = "std::string";
  const std::wstring wide = L"w\u00FCde";
  const ValueCase cases[] = {
      {"narrow kinds", [&] { QOR_LOG(0) << text << ' ' << std::string_view("view") << " lit"; },
       "std::string view lit"},
      {"integers", [] { QOR_LOG(0) << -7 << ' ' << std::size_t{18446744073709551615u} << ' '
                                  << std::int64_t{-9223372036854775807 - 1} << ' ' << short{3}; },
       "-7 18446744073709551615 -9223372036854775808 3"},
      {"bool and small char types as a stream prints them",
       [] { QOR_LOG(0) << true << false << static_cast<unsigned char>('u') << static_cast<signed char>('s'); },
       "10us"},
      {"floating point in the stream's default format",
       [] { QOR_LOG(0) << 1.5 << ' ' << 0.1 + 0.2 << ' ' << 1e20 << ' ' << 2.5f; },
       "1.5 0.3 1e+20 2.5"},
      {"enumeration as its number", [] { QOR_LOG(0) << error; }, "2"},
      {"wide kinds", [&] { QOR_LOG(0) << wide << L' ' << L"\u2205" << std::wstring_view(L" v"); },
       "w\xC3\xBC" "de \xE2\x88\x85 v"},
      {"narrow and wide mixed", [&] { QOR_LOG(0) << "n" << L"\U0001D11E" << 1 << L"x" << "\xC3\xBC"; },
       "n\xF0\x9D\x84\x9E" "1x\xC3\xBC"},
      {"wide text that UTF-8 cannot hold", [] { QOR_LOG(0) << L"a" << wchar_t(0xD800) << L"b"; },
       "a\xEF\xBF\xBD" "b"},
      {"a path", [] { QOR_LOG(0) << std::filesystem::path("/tmp/a b"); }, "\"/tmp/a b\""},
      {"manipulators", [] { QOR_LOG(0) << std::hex << 255 << ' ' << std::setw(4) << std::setfill('0') << 7
                                       << std::fixed << std::setprecision(2) << ' ' << 1.0; },
       "ff 0007 1.00"},
      {"the next line after manipulators starts afresh", [] { QOR_LOG(0) << 255 << ' ' << 1.0 << ' ' << "x"; },
       "255 1 x"},
      {"long text", [] { QOR_LOG(0) << std::string(5000, 'a') << "\xC3\xBC"; },
       std::string(5000, 'a') + "\xC3\xBC"},
  };
  capture log;
  for (const auto& c : cases) {
    // Cleared before each case so texts() holds exactly that case's line.
    log.clear();
    c.write();
    EXPECT_EQ(log.texts(), std::vector<std::string>{c.expected}) << c.name;
  }
}

// Keeps the wide message, as a sink of the host reading the record would.
class wide_message_backend : public boost::log::sinks::basic_sink_backend<
                                 boost::log::sinks::synchronized_feeding> {
 public:
  void consume(const boost::log::record_view& record) {
    auto message = record[boost::log::expressions::wmessage];
    messages.push_back(message ? message.get() : L"<none>");
  }
  std::vector<std::wstring> messages;
};

TEST(LineTest, RecordMessageHoldsTheWideText) {
  auto backend = boost::make_shared<wide_message_backend>();
  auto sink = boost::make_shared<
      boost::log::sinks::synchronous_sink<wide_message_backend>>(backend);
  boost::log::core::get()->add_sink(sink);
  // Narrow UTF-8 text and the number are decoded into one wide message.
  QOR_LOG(0) << "Gr\xC3\xB6\xC3\x9F" "e " << 42;
  QOR_LOG(0) << "bad \xFF";
  QOR_LOG(0) << L"\U0001D11E";
  boost::log::core::get()->remove_sink(sink);

  // An invalid byte travels as U+DC00 plus the byte (see utf8.h).
  EXPECT_EQ(backend->messages,
            (std::vector<std::wstring>{L"Gr\u00F6\u00DFe 42", L"bad \xDCFF",
                                       L"\U0001D11E"}));
}

// Writes a whole warning line while being evaluated as an operand of another QOR_LOG statement.
std::string logsWhileEvaluated(const char* text) {
  QOR_LOG(1) << "inner " << text;
  return text;
}

// The inner lines finish while the outer one is still being streamed, so they arrive first; the
// outer line is still assembled whole from its pieces.
TEST(LineTest, LineWrittenWhileAnotherIsBeingStreamedKeepsBothWhole) {
  capture log;
  QOR_LOG(0) << "outer " << logsWhileEvaluated("a") << ' ' << logsWhileEvaluated("b") << " end";
  QOR_LOG(0) << "after";
  EXPECT_EQ(log.lines(), (std::vector<captured_line>{{warning, "inner a"},
                                                    {warning, "inner b"},
                                                    {info, "outer a b end"},
                                                    {info, "after"}}));
}

std::string fails() { throw std::runtime_error("operand failed"); }

TEST(LineTest, LineWhoseOperandThrowsIsNotWrittenAndTheNextIsWhole) {
  capture log;
  // The throw leaves the half-built line unwritten, and nothing of it leaks into the following
  // line.
  EXPECT_THROW(QOR_LOG(0) << "lost " << fails(), std::runtime_error);
  QOR_LOG(0) << "next";
  EXPECT_EQ(log.texts(), std::vector<std::string>{"next"});
}

// A plain Boost record with a wide message is captured with its severity beside QOR_LOG lines, in
// order.
TEST(LineTest, PlainBoostRecordsArriveBeside) {
  capture log;
  BOOST_LOG_SEV(get_global_log(), error) << L"plain " << 3;
  QOR_LOG(0) << "ours";
  EXPECT_EQ(log.lines(),
            (std::vector<captured_line>{{error, "plain 3"}, {info, "ours"}}));
}

// Logs from its destructor, which runs while its thread is torn down.
struct LogsWhenThreadEnds {
  // QOR_LOG runs here during thread_local destruction, after the thread's own code has finished.
  ~LogsWhenThreadEnds() { QOR_LOG(0) << "thread ends " << 1; }
};

TEST(LineTest, LinesFromThreadTeardownArrive) {
  capture log;
  std::thread([] {
    // Built before the thread's first line, so destroyed after what that
    // line set up for the thread.
    thread_local LogsWhenThreadEnds logs;
    (void)logs;
    QOR_LOG(0) << "thread runs";
  }).join();
  // Both lines must arrive, the one from teardown last.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"thread runs", "thread ends 1"}));
}

}  // namespace
}  // namespace qor::log
