#include "child_measurement.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storage_bench {

namespace {

// A line of /proc/self/status such as "VmHWM:  12345 kB", in KiB.
long status_kib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    throw std::runtime_error("no " + key + " in /proc/self/status");
}

// Writing 5 to clear_refs sets the peak (VmHWM) back to the current size, so
// the peak read afterwards is that of the timed work alone.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

[[noreturn]] void run_child(int out, const Prepare& prepare) {
    Measurement m;
    try {
        std::function<void()> work = prepare();
        // What the preparation freed would otherwise stay resident and be
        // reused by the work without showing in its figures.
        malloc_trim(0);
        reset_peak();
        long before = status_kib("VmRSS");
        auto start = std::chrono::steady_clock::now();
        work();
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.peak_mib = double(status_kib("VmHWM") - before) / 1024;
        m.held_mib = double(status_kib("VmRSS") - before) / 1024;
        // Destroys what the work kept (the project removes its folder); the
        // child ends with _exit, which runs no destructor.
        work = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measurement failed: %s\n", e.what());
        _exit(1);
    }
    bool written = write(out, &m, sizeof m) == ssize_t(sizeof m);
    _exit(written ? 0 : 1);
}

}  // namespace

Measurement measure_in_child(const Prepare& prepare) {
    std::fflush(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(pipe_ends[0]);
        run_child(pipe_ends[1], prepare);
    }
    close(pipe_ends[1]);
    Measurement m;
    ssize_t got = read(pipe_ends[0], &m, sizeof m);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != ssize_t(sizeof m) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the measuring child failed");
    }
    return m;
}

}  // namespace storage_bench
