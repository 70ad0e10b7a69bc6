// feactl's copies of projects: a snapshot of a project that a server keeps
// serving, and a project as one JSON document and back (dump/project_dump.h,
// dump/project_load.h). Every file written appears whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "rpc_client.h"

namespace feactl {

// Downloads a consistent copy of the project `name` (a name as `open` takes
// it) into `file`, replacing what is there once the copy has arrived whole
// and passed SQLite's quick check. Throws CallFailed, CannotConnect or
// std::runtime_error, leaving `file` as it was.
void snapshot_project(RpcClient& client, const std::string& name, const std::string& file);

// The paths of the server's routes for project `name`, the name escaped:
// /projects/<name> (the project itself, for removing it) and
// /projects/<name>/snapshot (its whole file).
std::string project_path(const std::string& name);
std::string snapshot_path(const std::string& name);

// Downloads a consistent copy of the project `name` into `file`, an existing
// file that it overwrites, and checks it with SQLite's quick check. Throws as
// snapshot_project does; `file` may then hold anything.
void download_checked_snapshot(RpcClient& client, const std::string& name, const std::filesystem::path& file);

// The dump of a project file on this machine, or of a server's project (from
// a snapshot of it), to `out_file` or else to `standard_output`.
void dump_project_file(const std::string& project_file, const std::optional<std::string>& out_file,
                       std::ostream& standard_output);
void dump_server_project(RpcClient& client, const std::string& name, const std::optional<std::string>& out_file,
                         std::ostream& standard_output);

}  // namespace feactl
