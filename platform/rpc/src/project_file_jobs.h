#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "qor/rpc4/file_snapshots.h"
#include "qor/rpc4/registry.h"

namespace qor::rpc4 {

// A project file on its way in: the hidden file that its bytes are written
// to (FileSnapshots::begin_arrival), removed with this object on every way
// out; once the file has been placed, that name is gone already.
class Arrival {
public:
    // Throws what begin_arrival throws, and NotFound when nobody keeps files.
    Arrival(std::shared_ptr<FileSnapshots> files, std::string name);
    ~Arrival();
    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // FileSnapshots::place, once the whole file has arrived.
    void place() { files_->place(path_, name_); }

private:
    const std::shared_ptr<FileSnapshots> files_;
    const std::string name_;
    std::filesystem::path path_;
};

// Both run their work on a worker, since it waits for the file system and
// for the service that keeps the file, and tell `done` once, there: null
// when it succeeded, else the error (an rpc4::Error, or another exception for
// a fault of the server).

// Checks the arrival and moves it into place (FileSnapshots::place); the
// arrival is removed before `done` hears of it.
void place_arrival(std::shared_ptr<Arrival> arrival, Registry::Scheduler schedule,
                   std::function<void(std::exception_ptr)> done);

// Closes the project that a client names `name` and removes its file
// (FileSnapshots::remove).
void remove_project_file(Registry& registry, std::string name, Registry::Scheduler schedule,
                         std::function<void(std::exception_ptr)> done);

}  // namespace qor::rpc4
