#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include <boost/beast/core/file.hpp>

#include "qor/rpc4/registry.h"

namespace qor::rpc4 {

// What a snapshot ends in: the copy, open for reading and already gone from
// the projects folder (so that it vanishes with its last descriptor, however
// the reply ends), or the error it failed with (an rpc4::Error, or another
// exception for a fault of the server).
struct SnapshotOutcome {
    boost::beast::file file;
    std::uint64_t size = 0;
    std::exception_ptr error;
};

// Takes a snapshot of the project file that a client names `name`: finds the
// service that keeps it on a worker (FileSnapshots::service_for), then copies
// the file step by step on that service's queue, between its calls, into a
// temporary file in the projects folder (".snapshot-" and six random
// characters), which is removed on every way out. `done` receives the outcome
// exactly once, on a worker.
void take_snapshot(Registry& registry, std::string name, Registry::Scheduler schedule,
                   std::function<void(SnapshotOutcome)> done);

}  // namespace qor::rpc4
