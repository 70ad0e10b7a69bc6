/*
 * Checks that project_files lists the regular files below a projects folder as paths relative to
 * it. It leaves out -journal, -wal and -shm companions, dot-named files and folders, file links
 * and anything reached through a folder link. A folder that does not exist yields an empty list.
 */
#include "project_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qor::rpc4::project_files;

TEST(ProjectFiles, ListsEveryProjectBelowTheFolderButNotCompanionsHiddenFilesOrLinks) {
    const fs::path root = fs::temp_directory_path() / ("rpc_project_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path projects = root / "projects";
    fs::create_directories(projects / "site" / "empty");
    fs::create_directories(projects / ".hidden");
    fs::create_directories(root / "outside");
    for (const fs::path file : {projects / "b.db", projects / "a.db", projects / "a.db-journal",
                                projects / "b.db-wal", projects / "b.db-shm", projects / "site" / "c.db",
                                projects / ".a.db.new-x7Kq2z", projects / ".hidden" / "d.db",
                                root / "outside" / "x.db"})
        std::ofstream(file) << "x";
    fs::create_symlink(projects / "a.db", projects / "alias.db");
    fs::create_directory_symlink(root / "outside", projects / "escape");

    // b.db is written before a.db, yet the list starts with a.db, so the order does not follow
    // creation. alias.db and escape/x.db are absent although both lead to regular files.
    EXPECT_EQ(project_files(projects), (std::vector<std::string>{"a.db", "b.db", "site/c.db"}));
    EXPECT_TRUE(project_files(root / "missing").empty());
    fs::remove_all(root);
}

}  // namespace
