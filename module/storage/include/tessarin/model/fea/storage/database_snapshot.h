// A consistent copy of a project's database file, taken with SQLite's online
// backup on the project's own connection while the project goes on serving.
//
// The copy advances in steps, each run between two calls of the project.
// Because every write of those calls goes through the same connection that
// the backup reads from, SQLite carries the pages they change into the copy
// as well, so the finished copy holds the database as the last call left it:
// whole calls only, since each writing call commits or rolls back within
// itself. A project may lose its connection between calls to the bound on
// open files; the copy then starts over on the connection it has next (the
// old one stays allocated until the copy lets go of it, as SQLite keeps a
// closed connection that a backup still reads from).
#pragma once

#include <filesystem>

#include "tessarin/model/fea/storage/project_context.h"

struct sqlite3;
struct sqlite3_backup;

namespace tessarin::model::fea {

class DatabaseSnapshot {
public:
    // Opens `target` (an empty or missing file) for a copy of the database
    // that `project`'s session works on. Throws std::runtime_error when
    // SQLite cannot.
    DatabaseSnapshot(const ProjectContext& project, const std::filesystem::path& target);
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    // Copies the next pages; true once the copy is whole. Throws when SQLite
    // fails, also when another process holds the file for writing: the
    // caller may try again later.
    bool step(const ProjectContext& project);

private:
    void begin(sqlite3* source);

    sqlite3* source_;
    sqlite3* target_ = nullptr;
    sqlite3_backup* backup_ = nullptr;
};

}  // namespace tessarin::model::fea
