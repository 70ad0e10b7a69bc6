// Runs one measurement in a child process of its own, so that each figure's
// peak memory is its own and not the high-water mark of everything before it.
#pragma once

#include <functional>

namespace storage_bench {

struct Measurement {
    double seconds = 0;
    // Resident memory the timed work added at its peak, and what it still
    // held when it returned (its result, SQLite's page cache).
    double peak_mib = 0;
    double held_mib = 0;
};

// `prepare` runs in the child before the clock starts and returns the work to
// time; whatever it builds (requests, encoded rows) is not counted.
using Prepare = std::function<std::function<void()>()>;

Measurement measure_in_child(const Prepare& prepare);

}  // namespace storage_bench
