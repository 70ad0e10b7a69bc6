#pragma once

#include <filesystem>

namespace tessarin::model::fea {

// Renames `from` to `to` unless something is at `to` already (a file, a link
// or anything else), so that `to` appears whole or not at all, and makes that
// survive a crash: the file's data reaches the disk before the rename, the
// folder's new entry after it. Returns false, changing nothing, when `to` is
// taken; throws std::system_error when the file system refuses.
bool move_into_place(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tessarin::model::fea
