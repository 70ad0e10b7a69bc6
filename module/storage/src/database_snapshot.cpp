/*
 * Copies a project's open database into a file through SQLite's online backup, in steps the caller
 * drives, so other calls can run between steps. If the project's connection was closed and
 * reopened, step() restarts the copy from the new one.
 */
#include "tessarin/model/fea/storage/database_snapshot.h"

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace tessarin::model::fea {
namespace {

// 4 MiB of 4 KiB pages: a call that arrives during a snapshot waits for
// about one such step, a few milliseconds.
constexpr int pages_per_step = 1024;

sqlite3* handle_of(const ProjectContext& project) { return Poco::Data::SQLite::Utility::dbHandle(project.session); }

}  // namespace

DatabaseSnapshot::DatabaseSnapshot(const ProjectContext& project, const std::filesystem::path& target)
    : source_(handle_of(project)) {
    // The destructor does not run when the constructor throws, so the target is closed here. A
    // failed open still gives a handle whose message is read first, unless memory ran out.
    const auto fail = [&](const std::string& what) {
        const std::string message = what + ": " + (target_ ? sqlite3_errmsg(target_) : "out of memory");
        sqlite3_close_v2(target_);
        throw std::runtime_error(message);
    };
    if (sqlite3_open_v2(target.c_str(), &target_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail("Cannot open the snapshot file " + target.string());
    // The copy is thrown away unless it ends whole; a journal would only slow it.
    sqlite3_exec(target_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    try {
        begin(source_);
    } catch (const std::runtime_error&) {
        sqlite3_close_v2(target_);
        throw;
    }
}

void DatabaseSnapshot::begin(sqlite3* source) {
    // Finishing a null backup does nothing, so this also serves the first begin. A new backup
    // copies again from the first page.
    sqlite3_backup_finish(backup_);
    source_ = source;
    backup_ = sqlite3_backup_init(target_, "main", source_, "main");
    if (!backup_) throw std::runtime_error(std::string("Cannot begin the snapshot: ") + sqlite3_errmsg(target_));
}

DatabaseSnapshot::~DatabaseSnapshot() {
    sqlite3_backup_finish(backup_);
    sqlite3_close_v2(target_);
}

bool DatabaseSnapshot::step(const ProjectContext& project) {
    if (handle_of(project) != source_) begin(handle_of(project));
    const int status = sqlite3_backup_step(backup_, pages_per_step);
    // SQLITE_DONE means every page is copied and SQLITE_OK that more remain. Anything else, busy
    // or locked included, is thrown.
    if (status == SQLITE_DONE) return true;
    if (status == SQLITE_OK) return false;
    throw std::runtime_error(std::string("The snapshot failed: ") + sqlite3_errstr(status));
}

}  // namespace tessarin::model::fea
