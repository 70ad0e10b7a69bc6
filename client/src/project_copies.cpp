/*
 * Copies a project either from a server or from a file on this machine. download_snapshot streams
 * the server's snapshot into a file. check_database opens that file read-only and runs SQLite's
 * quick_check on it. FileInProgress holds each target under a path of its own until
 * place_replacing puts it over the real name. snapshot_project places the checked download.
 * dump_server_project downloads into a temporary file, dumps that as JSON and never places it.
 * write_dump streams to standard output, or goes through a FileInProgress when --out is given.
 */
#include "project_copies.h"

#include <Poco/URI.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "call_errors.h"
#include "dump/project_dump.h"
#include "dump/sqlite_handles.h"
#include "file_in_progress.h"

namespace feactl {
namespace {

// The body reaches the file only on status 200; any other status becomes the server's error
// through call_failure. The stream is checked again after close(), because a failure to flush the
// last buffered bytes only shows up there.
void download_snapshot(RpcClient& client, const std::string& name, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  const HttpReply reply = client.download(snapshot_path(name), out);
  if (reply.status != 200) throw call_failure(reply);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// What arrived must be a whole database, not only as many bytes as promised.
void check_database(const std::filesystem::path& file) {
  const dump::Database database = dump::open_database(file.string(), SQLITE_OPEN_READONLY);
  const dump::Statement check = dump::prepare(database.get(), "PRAGMA quick_check");
  std::string verdict;
  // quick_check answers with at least one row, and "ok" means the database is sound. If no row
  // comes back, the verdict stays empty and the check throws.
  if (dump::step(database.get(), check.get()))
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (verdict != "ok") throw std::runtime_error("the snapshot failed SQLite's check: " + verdict);
}

void write_dump(const std::string& project_file, const std::optional<std::string>& out_file,
                std::ostream& standard_output) {
  // With no --out the dump goes straight to standard output, so a failure part way leaves partial
  // JSON there.
  if (!out_file) return dump::dump_project(project_file, standard_output);
  FileInProgress file(*out_file);
  {
    std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
    dump::dump_project(project_file, out);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + *out_file);
  }
  file.place_replacing();
}

}  // namespace

std::string project_path(const std::string& name) {
  std::string escaped;
  // Only '?', '#' and '%' are added to the characters Poco escapes, so '/' passes through
  // unchanged, unlike in operation_path. For example "x?y" becomes "/projects/x%3Fy".
  Poco::URI::encode(name, "?#%", escaped);
  return "/projects/" + escaped;
}

std::string snapshot_path(const std::string& name) { return project_path(name) + "/snapshot"; }

void download_checked_snapshot(RpcClient& client, const std::string& name, const std::filesystem::path& file) {
  download_snapshot(client, name, file);
  check_database(file);
}

void snapshot_project(RpcClient& client, const std::string& name, const std::string& file) {
  FileInProgress snapshot(file);
  download_checked_snapshot(client, name, snapshot.path());
  snapshot.place_replacing();
}

void dump_project_file(const std::string& project_file, const std::optional<std::string>& out_file,
                       std::ostream& standard_output) {
  if (!std::filesystem::is_regular_file(project_file))
    throw std::runtime_error("no project file " + project_file);
  write_dump(project_file, out_file, standard_output);
}

void dump_server_project(RpcClient& client, const std::string& name, const std::optional<std::string>& out_file,
                         std::ostream& standard_output) {
  // Never placed: the snapshot is removed once dumped.
  FileInProgress snapshot(std::filesystem::temp_directory_path() / "feactl-snapshot.db");
  download_checked_snapshot(client, name, snapshot.path());
  // The dump reads the downloaded copy and not the server's file, so it shows the project as it
  // stood when the snapshot was taken.
  write_dump(snapshot.path().string(), out_file, standard_output);
}

}  // namespace feactl
