/*
 * Writes generated files in two phases: each file first goes to a temporary name in the target
 * directory, then each temporary is renamed over its final name. A failure in either phase removes
 * the temporaries recorded so far and throws.
 */
#include "output_writer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace bondc {

namespace fs = std::filesystem;

void write_outputs(const std::string& dir, const std::vector<GeneratedFile>& files) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create '" + dir + "': " + error.message());

  std::vector<fs::path> temporaries;
  auto discard_temporaries = [&] {
    for (const fs::path& temporary : temporaries) fs::remove(temporary, error);
  };
  // The process id in the suffix keeps two concurrent runs writing into one directory from sharing
  // temporary names.
  std::string suffix = ".tmp" + std::to_string(::getpid());
  for (const GeneratedFile& file : files) {
    fs::path temporary = fs::path(dir) / (file.name + suffix);
    // The temporary is recorded before it is opened, so a failed write still gets cleaned up.
    temporaries.push_back(temporary);
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    stream << file.content;
    stream.close();
    // close() flushes the stream, so a full disk shows up as a failed stream here.
    if (!stream) {
      discard_temporaries();
      throw std::runtime_error("cannot write '" + temporary.string() + "'");
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    // Renaming within one directory replaces an existing header in one step.
    fs::rename(temporaries[i], fs::path(dir) / files[i].name, error);
    if (error) {
      discard_temporaries();
      throw std::runtime_error("cannot write '" + (fs::path(dir) / files[i].name).string() + "': " + error.message());
    }
  }
}

}  // namespace bondc
