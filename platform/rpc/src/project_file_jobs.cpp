/*
 * Runs project-file jobs through a scheduler. An Arrival takes the hidden file from
 * FileSnapshots::begin_arrival and, when destroyed, deletes it along with SQLite's companion
 * files. place_arrival calls place on a worker and releases the Arrival before it reports.
 * remove_project_file asks the registry's FileSnapshots to remove a project. Each job calls done
 * once, with null or the exception it caught.
 */
#include "project_file_jobs.h"

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {
namespace {

std::shared_ptr<FileSnapshots> files_of(std::shared_ptr<FileSnapshots> files) {
    if (!files) throw NotFound("No project files are kept here");
    return files;
}

}  // namespace

Arrival::Arrival(std::shared_ptr<FileSnapshots> files, std::string name)
    : files_(files_of(std::move(files))), name_(std::move(name)), path_(files_->begin_arrival(name_)) {}

// SQLite leaves its companions beside a file it checked, when it was killed
// while doing so.
Arrival::~Arrival() {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path_.string() + suffix, ignored);
}

void place_arrival(std::shared_ptr<Arrival> arrival, Registry::Scheduler schedule,
                   std::function<void(std::exception_ptr)> done) {
    schedule([arrival = std::move(arrival), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            arrival->place();
        } catch (...) {
            error = std::current_exception();
        }
        // If this is the last reference, the destructor runs here, so the hidden file is gone
        // before done is called.
        arrival.reset();
        done(error);
    });
}

void remove_project_file(Registry& registry, std::string name, Registry::Scheduler schedule,
                         std::function<void(std::exception_ptr)> done) {
    // The registry is captured by reference, so it must outlive the scheduled job.
    schedule([&registry, name = std::move(name), done = std::move(done)] {
        std::exception_ptr error;
        try {
            files_of(registry.file_snapshots())->remove(name);
        } catch (...) {
            error = std::current_exception();
        }
        done(error);
    });
}

}  // namespace qor::rpc4
