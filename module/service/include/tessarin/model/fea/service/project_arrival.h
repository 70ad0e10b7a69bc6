// A project file that arrives whole from elsewhere, such as a copy of a
// project that another server held: it is written under an unfinished name
// beside the file it becomes (unfinished_projects.h, so that a crash leaves
// nothing that passes for a project, and the next start removes it), checked,
// and renamed into place only where no file of that name exists.
#pragma once

#include <filesystem>
#include <string>

namespace tessarin::model::fea {

// Creates the empty file that the project for `filename` arrives in, and the
// folders on its way. Refuses a name reserved for projects being built
// (Forbidden) and a name that is taken (Conflict).
std::filesystem::path begin_project_arrival(const std::string& filename);

// Makes `arrival` the project file `filename`, once SQLite's quick check
// finds it intact and it has every table of a project (Unprocessable "not a
// project file: " and what is wrong otherwise), unless a file of that name
// has appeared meanwhile (Conflict): never replaces one. The arrival is left
// for the caller to remove when it was not placed.
void place_arrived_project(const std::filesystem::path& arrival, const std::string& filename);

}  // namespace tessarin::model::fea
