/*
 * Writes a file under a hidden temporary name in its target's folder and later puts it at the
 * target, either by hard link, which refuses an existing target, or by rename, which replaces it.
 * The constructor creates the empty temporary file, callers write to path(), then one place call
 * flushes it and moves it. Until a place call succeeds, the destructor deletes the temporary file
 * and its journal. After placing, the folder itself is synced so that the new name survives a
 * crash too.
 */
#include "file_in_progress.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace feactl {
namespace {

// Reads errno, so it must be built right after the failing call; a message looks like "cannot open
// /tmp/x: No such file or directory".
std::runtime_error system_error(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

void sync_path(const std::filesystem::path& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  if (descriptor < 0) throw system_error("cannot open", path);
  const int synced = ::fsync(descriptor);
  ::close(descriptor);
  if (synced != 0) throw system_error("cannot write", path);
}

// A bare name such as "p.db" has no parent, so "." is used both for the temporary file and for the
// folder sync.
std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

FileInProgress::FileInProgress(std::filesystem::path target) : target_(std::move(target)) {
  // For "out/p.db" the template is "out/.p.db.part-XXXXXX"; mkstemp replaces the six X's and
  // creates the file only if that name is free.
  std::string name = (folder_of(target_) / ("." + target_.filename().string() + ".part-XXXXXX")).string();
  const int descriptor = ::mkstemp(name.data());
  // umask can only be read by setting it, hence the set-and-restore below; with a mask of 022 the
  // file ends up 0644.
  if (descriptor < 0) throw system_error("cannot create a file beside", target_);
  // mkstemp makes the file private; the file it becomes gets the modes any
  // new file of this user gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  ::close(descriptor);
  temporary_ = name;
}

FileInProgress::~FileInProgress() {
  // After placing, the target holds the data, so the temporary names are left alone.
  if (placed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  std::filesystem::remove(temporary_.string() + "-journal", ignored);
}

void FileInProgress::flush_to_disk() const { sync_path(temporary_, O_RDONLY); }

void FileInProgress::place_new() {
  flush_to_disk();
  // link() fails when the target exists, where rename() would replace it.
  if (::link(temporary_.c_str(), target_.c_str()) != 0) {
    if (errno == EEXIST) throw std::runtime_error(target_.string() + " exists already");
    throw system_error("cannot create", target_);
  }
  // Set before the unlink and the folder sync, so a failure in those does not make the destructor
  // treat the placed file as unfinished.
  placed_ = true;
  ::unlink(temporary_.c_str());
  // fsync on the folder makes the new directory entry durable, not only the file's contents.
  sync_path(folder_of(target_), O_RDONLY | O_DIRECTORY);
}

void FileInProgress::place_replacing() {
  flush_to_disk();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw system_error("cannot create", target_);
  placed_ = true;
  sync_path(folder_of(target_), O_RDONLY | O_DIRECTORY);
}

}  // namespace feactl
