// New project files are built under a name of their own beside the file they
// become, and renamed into place once whole (see open_project_file). A file
// under such a name is an unfinished project: still being built, or left
// behind by a process that died while building it.
//
// The name is "." + the project's file name + ".new-" + six random letters or
// digits, so that names cannot collide and every unfinished project of a file
// can be found; SQLite's journal beside it adds "-journal".
#pragma once

#include <filesystem>
#include <vector>

namespace tessarin::model::fea {

bool is_unfinished_project(const std::filesystem::path& path);

// Creates an empty file under a fresh unfinished name for `file` and returns
// its path; never replaces nor follows anything that is there.
std::filesystem::path create_unfinished_project(const std::filesystem::path& file);

// Removes what earlier builds of `file` left behind.
void remove_unfinished_projects_of(const std::filesystem::path& file);

// Removes every unfinished project in `folder` and its subfolders, and returns
// what it removed. For a start, when nothing is being built.
std::vector<std::filesystem::path> remove_unfinished_projects_in(const std::filesystem::path& folder);

}  // namespace tessarin::model::fea
