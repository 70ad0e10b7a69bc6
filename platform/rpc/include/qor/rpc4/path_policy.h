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
// - allow_any_path: the name is returned unchanged.
// - An empty name is returned unchanged, so that `open` reports it in its own words.
// - An absolute name is refused with Forbidden.
// - Otherwise the result is projects_folder / name, lexically normalised. It is
//   refused with Forbidden unless it lies inside the folder both lexically and
//   after resolving the symbolic links of the components that exist
//   (weakly_canonical), so neither "../x" nor a link inside the folder that
//   points out of it can reach other files. The folder itself counts as inside.
//
// The relative result keeps the manager's lexical identity of projects: one
// name always maps to one path.
std::string resolve_project_path(std::string_view requested);
std::string resolve_project_path(std::string_view requested, const PathPolicy& policy);

// `text` (an error a caller will read) with every file inside the projects
// folder named relative to it: "<folder>/" is taken out wherever it stands,
// so the server's own paths stay unseen and the names are those `open` takes.
std::string without_projects_folder(std::string text);

}  // namespace qor::rpc4
