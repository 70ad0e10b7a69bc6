#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qor::rpc4 {

// Where remote callers may open project files. One setting for the process,
// read by the library form of `open` and written by whoever configures the
// server (before it serves).
//
// Default, also for programs that never configure it: projects live in
// "./projects" relative to the working directory and any path is not allowed.
// Tests that open temporary files by absolute path through the RPC layer set
// allow_any_path. The folder itself is created by the server, not here.
struct PathPolicy {
    std::filesystem::path projects_folder = "projects";
    bool allow_any_path = false;
};

void set_path_policy(PathPolicy policy);
PathPolicy path_policy();

// Turns the file name a remote caller asked `open` for into the path the
// project manager receives.
//
// - An empty name is returned unchanged, so that `open` reports it in its own words.
// - allow_any_path: the name is kept as it is.
// - Otherwise an absolute name is refused with Forbidden, and a relative one
//   becomes projects_folder / name, lexically normalised. It is refused with
//   Forbidden unless it lies inside the folder both lexically and where its
//   symbolic links lead: every link on the way is followed, the last one too,
//   whether or not its target exists, so neither "../x" nor a link inside the
//   folder that points out of it can reach or create other files.
// - Either way, what the path names must be a regular file or nothing yet:
//   a folder, FIFO, socket or device, a link to a missing file and a name
//   ending in a separator are refused with Unprocessable. The database library
//   would wait on the first ones, and create a file through the link.
//
// The relative result keeps the manager's lexical identity of projects: one
// name always maps to one path. The checks only look and never wait, so a
// refusal answers at once.
std::string resolve_project_path(std::string_view requested);
std::string resolve_project_path(std::string_view requested, const PathPolicy& policy);

// `text` (an error a caller will read) with every file inside the projects
// folder named relative to it: "<folder>/" is taken out wherever it stands,
// so the server's own paths stay unseen and the names are those `open` takes.
std::string without_projects_folder(std::string text);

}  // namespace qor::rpc4
