// Times one log line of the shape get_objects writes per entity
//
//   QOR_LOG(qor::log::info) << id << ": # " << i << " -> " << 57 << " bytes";
//
// through the console sink writing to a stream that discards everything, through
// a sink that only keeps the record (the cost of creating a record and its
// message, as a capturing sink sees it), and for a line the core refuses (the
// cost of asking). Prints the best of several runs in nanoseconds per line.
//
//   log_line_bench [lines]     (default 200000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include <boost/log/core/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>

#include <qor/log/global_log.h>
#include <qor/log/sinks.h>

namespace {

constexpr int kRuns = 5;

// Accepts and drops every byte, as /dev/null would without the system call.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class keeping_backend : public boost::log::sinks::basic_sink_backend<
                            boost::log::sinks::synchronized_feeding> {
 public:
  void consume(const boost::log::record_view& record) { last_ = record; }

 private:
  boost::log::record_view last_;
};

void write_lines(int lines) {
  const std::string id = "tessarin.model.fea.Project_Service:0";
  for (int i = 0; i < lines; ++i) {
    QOR_LOG(qor::log::info) << id << ": # " << i << " -> " << 57 << " bytes";
  }
}

double best_ns_per_line(int lines) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    write_lines(lines);
    const std::chrono::duration<double, std::nano> took =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / lines);
  }
  return best;
}

void row(const char* name, int lines, const std::function<void()>& attach,
         const std::function<void()>& detach) {
  attach();
  std::printf("%-44s %10.0f\n", name, best_ns_per_line(lines));
  std::fflush(stdout);
  detach();
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
  auto core = boost::log::core::get();
  std::printf("%-44s %10s\n", "case", "ns/line");

  null_buffer discard;
  std::ostream null_stream(&discard);
  qor::log::sink_handle console;
  row("console sink, null stream", lines,
      [&] { console = qor::log::add_console_sink(qor::log::info, null_stream); },
      [&] { core->remove_sink(console); });

  auto keeping = boost::make_shared<
      boost::log::sinks::synchronous_sink<keeping_backend>>();
  row("sink keeping the record", lines, [&] { core->add_sink(keeping); },
      [&] { core->remove_sink(keeping); });

  row("line below the threshold", lines,
      [&] {
        core->add_sink(keeping);
        qor::log::set_threshold(qor::log::error);
      },
      [&] {
        qor::log::set_threshold(qor::log::info);
        core->reset_filter();
        core->remove_sink(keeping);
      });

  row("line filtered out by the core", lines,
      [&] {
        core->add_sink(keeping);
        core->set_filter(boost::log::expressions::attr<qor::log::severity_level>(
                             "Severity") >= qor::log::error);
      },
      [&] {
        core->reset_filter();
        core->remove_sink(keeping);
      });
  return 0;
}
