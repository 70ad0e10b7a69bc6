#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qor::rpc4 {

// The project files a server holds: every regular file below `folder`, named
// relative to it as `open` takes it ("a.db", "site/b.db"), sorted. SQLite's
// companion files (journal, WAL, shared memory) are part of their project,
// not projects, and neither are hidden files: a new project is built under a
// hidden name and becomes one when renamed into place. A missing folder holds
// none. Symbolic links are not followed:
// `open` refuses what they point to outside the folder, and inside it they
// would list one project twice.
std::vector<std::string> project_files(const std::filesystem::path& folder);

}  // namespace qor::rpc4
