// Where a path leads once every symbolic link on its way is followed.
#pragma once

#include <filesystem>

namespace qor::rpc4 {

// The absolute path `path` reaches, every link along it followed: those of
// the folders on the way and the last element's own, also when what a link
// names does not exist (weakly_canonical leaves such a link unresolved, and a
// file created through it would appear wherever it points). Links are read
// one by one; a chain longer than the system's limit throws Unprocessable.
std::filesystem::path link_target(const std::filesystem::path& path);

}  // namespace qor::rpc4
