#include "qor/app/module_interruption.h"

#include <atomic>

namespace qor::app {

namespace {

std::atomic<bool> interruption_requested{false};

}  // namespace

void request_module_interruption() { interruption_requested.store(true, std::memory_order_relaxed); }

// Relaxed: the flag orders nothing else, and a poll that misses it by a few
// steps sees it on its next turn.
bool module_interruption_requested() { return interruption_requested.load(std::memory_order_relaxed); }

}  // namespace qor::app
