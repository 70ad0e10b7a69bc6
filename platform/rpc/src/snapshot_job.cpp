/*
 * Takes a snapshot as a chain of callbacks that share one Job. The Job is held by shared_ptr, and
 * every pending closure keeps it alive. take_snapshot schedules start, which finds the
 * FileSnapshots provider and the owning service and creates an empty temporary file. next_step
 * then submits one copy step at a time to that service's queue. Each completion fails the job,
 * submits the next step, or calls deliver, which opens the finished file, drops its name and hands
 * it to done. Whenever target is still set, the Job's destructor removes the file and its
 * "-journal" companion.
 */
#include "snapshot_job.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "qor/rpc4/errors.h"
#include "qor/rpc4/file_snapshots.h"
#include "qor/rpc4/path_policy.h"

namespace qor::rpc4 {
namespace {

namespace fs = std::filesystem;

struct Job {
    Job(Registry& registry, std::string name, Registry::Scheduler schedule,
        std::function<void(SnapshotOutcome)> done)
        : registry(registry),
          name(std::move(name)),
          schedule(std::move(schedule)),
          done(std::move(done)) {}

    // Runs when the last closure lets go of the Job. That covers failure paths, which leave target
    // set; deliver clears target, so nothing is removed after a success.
    ~Job() {
        if (target.empty()) return;
        std::error_code ignored;
        fs::remove(target, ignored);
        fs::remove(target.string() + "-journal", ignored);
    }

    Registry& registry;
    const std::string name;
    const Registry::Scheduler schedule;
    const std::function<void(SnapshotOutcome)> done;

    std::shared_ptr<FileSnapshots> snapshots;
    std::string service_id;
    fs::path target;  // empty once handed over or never made
    std::unique_ptr<SnapshotCopy> copy;
    // Set by the step task and read afterwards in its completion callback.
    bool whole = false;
};

// mkstemp fills in the six X's in place and creates the file exclusively, so no existing file is
// reused. Only the name is kept; the descriptor is closed at once.
fs::path create_target(const fs::path& folder) {
    std::string name = (folder / ".snapshot-XXXXXX").string();
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        throw std::runtime_error("Cannot create a snapshot file in " + folder.string() + ": " + std::strerror(errno));
    ::close(descriptor);
    return name;
}

void fail(const std::shared_ptr<Job>& job, std::exception_ptr error) {
    SnapshotOutcome outcome;
    outcome.error = std::move(error);
    job->done(std::move(outcome));
}

void deliver(const std::shared_ptr<Job>& job) {
    SnapshotOutcome outcome;
    boost::beast::error_code error;
    outcome.file.open(job->target.c_str(), boost::beast::file_mode::scan, error);
    if (!error) outcome.size = outcome.file.size(error);
    // target stays set on this path, so the Job's destructor still removes the file.
    if (error) return fail(job, std::make_exception_ptr(std::runtime_error("Cannot read the snapshot: " + error.message())));
    // Open, it needs no name any more.
    ::unlink(job->target.c_str());
    job->target.clear();
    job->done(std::move(outcome));
}

// One step per task, so that the calls which arrive while a large file is
// copied wait for a step, not for the whole copy.
void next_step(const std::shared_ptr<Job>& job) {
    // If submit_task throws, no completion will come, so the failure is reported here directly.
    try {
        job->registry.submit_task(
            job->service_id,
            [job](void* service) {
                try {
                    if (!job->copy) job->copy = job->snapshots->begin(service, job->target);
                    job->whole = job->copy->step(service);
                    // Finished while the service is between calls, like every step.
                    if (job->whole) job->copy.reset();
                } catch (...) {
                    // Drops the half-finished copy inside the task, on the service's queue, before
                    // the error travels to the completion callback as outcome.error.
                    job->copy.reset();
                    throw;
                }
            },
            job->schedule,
            [job](CallOutcome outcome) {
                if (outcome.error) return fail(job, outcome.error);
                // The copy object is kept between steps, so the next task resumes it rather than
                // calling begin again.
                if (!job->whole) return next_step(job);
                deliver(job);
            });
    } catch (...) {
        fail(job, std::current_exception());
    }
}

void start(const std::shared_ptr<Job>& job) {
    try {
        job->snapshots = job->registry.file_snapshots();
        if (!job->snapshots) throw NotFound("No snapshots are offered here");
        job->service_id = job->snapshots->service_for(job->name);
        // target is assigned last; if anything before it throws, target is still empty and the
        // destructor removes nothing.
        job->target = create_target(path_policy().projects_folder);
    } catch (...) {
        return fail(job, std::current_exception());
    }
    next_step(job);
}

}  // namespace

void take_snapshot(Registry& registry, std::string name, Registry::Scheduler schedule,
                   std::function<void(SnapshotOutcome)> done) {
    auto job = std::make_shared<Job>(registry, std::move(name), schedule, std::move(done));
    // Even the first step runs through schedule, never on the caller's thread.
    schedule([job] { start(job); });
}

}  // namespace qor::rpc4
