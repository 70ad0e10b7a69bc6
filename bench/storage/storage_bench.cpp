// The bulk storage operations beside their anchors, each figure the fastest of
// three runs in child processes of their own (see child_measurement.h), one
// table row per operation:
//
//   writes  against raw sqlite3 inserting the same rows (the same raw bytes,
//           encoded before the clock starts) with one reused prepared
//           statement per table in one transaction;
//   reads   against raw sqlite3 stepping the same query and copying the same
//           columns;
//   the whole request path (a call over HTTP in Compact Binary to the plug-in
//           loaded as the server loads it) against the same call in process.
//
// Ratio is operation rate / anchor rate (anchor time / operation time).
// Memory is what the timed work added to the resident set: at its peak, and
// still held when it returned.
//
//   storage_bench [scale [name]]   scale 1 (default): the full sizes; 0.1 for
//                                  a quick look. With a name, only the rows
//                                  whose operation begins with it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <Poco/Data/SQLite/Connector.h>
#include <qor/log/sinks.h>

#include "child_measurement.h"
#include "storage_cases.h"

namespace {

using namespace storage_bench;

// Single runs on a shared host moved by up to half, the short ones most: the
// anchor and the operation take turns, and each keeps its fastest run.
constexpr int kTurns = 3;

Measurement faster(const Measurement& a, const Measurement& b) { return b.seconds < a.seconds ? b : a; }

void print_row(const Case& c) {
    Measurement anchor = measure_in_child(c.anchor);
    Measurement operation = measure_in_child(c.operation);
    for (int turn = 1; turn < kTurns; ++turn) {
        anchor = faster(anchor, measure_in_child(c.anchor));
        operation = faster(operation, measure_in_child(c.operation));
    }
    std::printf("%-52s %9.3f %9.3f %6.2f %5.1f   %7.1f %7.1f   %7.1f %7.1f\n", c.name.c_str(), anchor.seconds,
                operation.seconds, anchor.seconds / operation.seconds, c.goal, anchor.peak_mib, anchor.held_mib,
                operation.peak_mib, operation.held_mib);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::max(0.001, std::atof(argv[1])) : 1.0;
    Poco::Data::SQLite::Connector::registerConnector();
    // Log lines are formatted as in service, but written nowhere: the logging
    // core would print them to the console without a sink.
    std::ostream nowhere(nullptr);
    qor::log::add_console_sink(qor::log::info, nowhere);

    std::printf("%-52s %9s %9s %6s %5s   %15s   %15s\n", "", "anchor", "operation", "", "", "anchor MiB",
                "operation MiB");
    std::printf("%-52s %9s %9s %6s %5s   %7s %7s   %7s %7s\n", "operation", "[s]", "[s]", "ratio", "goal", "peak",
                "held", "peak", "held");
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Case& c : storage_cases(scale)) {
        if (c.name.rfind(only, 0) == 0) print_row(c);
    }
}
