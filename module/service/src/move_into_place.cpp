/*
 * Renames a file into place with renameat2 and RENAME_NOREPLACE, so nothing already there is
 * replaced. The file is synced before the rename and its folder after it, and POSIX errors become
 * std::system_error naming the path.
 */
#include "move_into_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tessarin::model::fea {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const char* what, const fs::path& path) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.string());
}

void sync(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) fail(errno, "cannot open", path);
    const int synced = ::fsync(fd);
    // errno is saved before close, which may overwrite it, so the error thrown is the one from
    // fsync.
    const int error = errno;
    ::close(fd);
    if (synced != 0) fail(error, "cannot sync", path);
}

}  // namespace

bool move_into_place(const fs::path& from, const fs::path& to) {
    sync(from, O_RDONLY);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        fail(errno, "cannot rename to", to);
    }
    // A bare name such as "p.db" has no parent, so the current folder is synced instead.
    sync(to.has_parent_path() ? to.parent_path() : fs::path("."), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace tessarin::model::fea
