// What the crash trials read from project files, through a read-only
// connection of their own, as any other program would see the files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace crash {

// SQLite's integrity check: "ok", or what it found.
std::string integrity(const std::filesystem::path& file);

// What a project file lacks of a whole new project (its 17 tables, the
// version row, design case 1, the four node views, an intact file), or
// nothing.
std::optional<std::string> project_defect(const std::filesystem::path& file);

// The single number `sql` answers with.
long long number_from(const std::filesystem::path& file, const std::string& sql);

// Files whose names mark a project still being built or left unfinished.
int unfinished_files_in(const std::filesystem::path& folder);

}  // namespace crash
