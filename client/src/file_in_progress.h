// A file that appears whole or not at all: it is written under a temporary
// name beside its target ("." + the target's name + ".part-" + six random
// characters) and moved into place only once complete, so neither a failure
// nor an interruption leaves a partial file under the target's name.
#pragma once

#include <filesystem>

namespace feactl {

class FileInProgress {
 public:
  // Creates the empty temporary file; throws std::runtime_error when it
  // cannot.
  explicit FileInProgress(std::filesystem::path target);
  // Removes the temporary file (and a journal SQLite left beside it) unless
  // it was moved into place.
  ~FileInProgress();
  FileInProgress(const FileInProgress&) = delete;
  FileInProgress& operator=(const FileInProgress&) = delete;

  const std::filesystem::path& path() const { return temporary_; }

  // Flushes the file to disk and moves it to the target. Throws
  // std::runtime_error when it cannot, or, for place_new, when the target
  // exists (checked by the move itself, so a file that appeared meanwhile is
  // never replaced).
  void place_new();
  void place_replacing();

 private:
  void flush_to_disk() const;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool placed_ = false;
};

}  // namespace feactl
