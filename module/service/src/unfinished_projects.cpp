/*
 * Creates, recognises and removes placeholder files that sit beside a project file, named "." plus
 * the project's file name, ".new-" and six random letters or digits, together with their
 * "-journal" companions. create_unfinished_project makes one with an exclusive create. project_of
 * reads such a name back to the file name it was made for, and is_unfinished_project and both
 * removal routines rely on that parse. remove_unfinished_projects_of clears one project's
 * placeholders from its folder, while remove_unfinished_projects_in sweeps a whole tree and
 * reports what it deleted; both stop quietly on directory errors and skip files that cannot be
 * removed.
 */
#include "tessarin/model/fea/service/unfinished_projects.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace tessarin::model::fea {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".new-";
constexpr std::string_view kJournal = "-journal";
constexpr std::size_t kRandomLetters = 6;

// The project file name that an unfinished project's name was made for, or
// nothing when `path` names no unfinished project.
std::string project_of(const fs::path& path) {
    std::string name = path.filename().string();
    if (name.ends_with(kJournal)) name.resize(name.size() - kJournal.size());
    // The shortest accepted name is 13 characters: a dot, at least one character of project name,
    // ".new-" and six letters. For ".a.new-Ab12cd", marker is 13 - 6 - 5 = 2 and the result is
    // "a".
    if (name.size() < 2 + kMarker.size() + kRandomLetters || name.front() != '.') return {};
    const std::size_t marker = name.size() - kRandomLetters - kMarker.size();
    if (name.compare(marker, kMarker.size(), kMarker) != 0) return {};
    if (!std::all_of(name.end() - kRandomLetters, name.end(), [](unsigned char c) { return std::isalnum(c); }))
        return {};
    return name.substr(1, marker - 1);
}

std::string random_letters() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // thread_local gives each thread its own generator, seeded once from random_device, so no lock
    // is needed.
    thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the terminating NUL, so the upper bound 62 - 2 + 1 - 1 = 61 covers exactly the
    // 62 letters and digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string text;
    for (std::size_t i = 0; i < kRandomLetters; ++i) text += letters[pick(generator)];
    return text;
}

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

bool is_unfinished_project(const fs::path& path) {
    return !project_of(path).empty();
}

fs::path create_unfinished_project(const fs::path& file) {
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        const fs::path path =
            folder_of(file) / ("." + file.filename().string() + std::string(kMarker) + random_letters());
        // O_EXCL fails on anything already there, a link included, instead of
        // following it. SQLite's own mode for the files it creates.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name clash is retried, up to ten names; any other error, or a tenth clash, is
        // thrown with errno.
        if (errno != EEXIST || attempt == kAttempts)
            throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    }
}

void remove_unfinished_projects_of(const fs::path& file) {
    const std::string name = file.filename().string();
    std::error_code error;
    // The error_code forms keep a directory error from throwing; it simply ends the walk.
    for (fs::directory_iterator entry(folder_of(file), error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kept;
        // A removal failure goes into `kept` and is ignored, leaving that file in place.
        if (project_of(entry->path()) == name) fs::remove(entry->path(), kept);
    }
}

std::vector<fs::path> remove_unfinished_projects_in(const fs::path& folder) {
    std::vector<fs::path> removed;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code kept;
        // Only regular files are deleted, and a path is reported only when remove confirms it
        // deleted something.
        if (is_unfinished_project(entry->path()) && entry->is_regular_file(kept) && fs::remove(entry->path(), kept))
            removed.push_back(entry->path());
    }
    return removed;
}

}  // namespace tessarin::model::fea
