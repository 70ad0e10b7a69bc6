// The tool as the build runs it: exit codes, messages on stderr and what
// lands in the output directory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "schema_workspace.h"

namespace bondc::testing {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exit_code;
  // -1 when the pipe could not be opened or the tool did not exit normally.
  std::string output;  // stdout and stderr together
};

ToolRun run_bondc(const std::string& arguments) {
  // 2>&1 merges stderr into the pipe, so run.output sees both streams.
  std::string command = std::string(BONDC_EXECUTABLE) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  // Only a normal exit gives an exit code; a process ended by a signal reports -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Yields an empty string when the file cannot be read, so a find on it returns npos.
std::string read_file(const fs::path& path) {
  std::ifstream stream(path);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

TEST(CommandLine, WritesOneHeaderPerSchemaAndIncludesImports) {
  SchemaWorkspace workspace;
  fs::create_directories(workspace.path("deps"));
  workspace.write("deps/common.bond", "namespace c\nstruct Id { 0: int64 value; }");
  std::string main = workspace.write("main.bond", "import \"common.bond\"\nnamespace m\nstruct S { 0: c.Id id; }");
  std::string common = workspace.path("deps/common.bond").string();
  fs::path out = workspace.path("out");

  // The import is found through --import-dir, and both schemas are given, so each gets its own
  // headers.
  ToolRun run = run_bondc("--import-dir " + workspace.path("deps").string() + " --output-dir " + out.string() + " " +
                      main + " " + common);

  ASSERT_EQ(run.exit_code, 0) << run.output;
  // A successful run prints nothing.
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(fs::exists(out / "common_types.h"));
  // main's header includes the header of the schema it imports, and its reflection header includes
  // its own types header.
  EXPECT_NE(read_file(out / "main_types.h").find("#include \"common_types.h\""), std::string::npos);
  EXPECT_NE(read_file(out / "main_reflection.h").find("#include \"main_types.h\""), std::string::npos);
}

TEST(CommandLine, UsingReplacesTheAliasType) {
  SchemaWorkspace workspace;
  std::string schema = workspace.write("ids.bond", "namespace m\nusing uuid = list<uint8>;\nusing other = int32;");
  fs::path out = workspace.path("out");

  // Only the alias named in --using is replaced; "other" keeps its mapped type.
  ToolRun run = run_bondc("--using uuid=boost::uuids::uuid --output-dir " + out.string() + " " + schema);

  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::string header = read_file(out / "ids_types.h");
  EXPECT_NE(header.find("using uuid = boost::uuids::uuid;"), std::string::npos) << header;
  EXPECT_NE(header.find("using other = ::std::int32_t;"), std::string::npos) << header;
}

// One bad file among several: nothing may be written, and headers from an
// earlier successful run stay as they were.
TEST(CommandLine, AnErrorWritesNothingAndKeepsEarlierOutput) {
  SchemaWorkspace workspace;
  std::string good = workspace.write("good.bond", "namespace m\nstruct G {}");
  std::string bad = workspace.write("bad.bond", "namespace m\nstruct B { 0: int32 a }");
  fs::path out = workspace.path("out");
  fs::create_directories(out);
  // A file from an earlier run that the failing run must leave untouched.
  std::ofstream(out / "good_types.h") << "earlier";

  ToolRun run = run_bondc("--output-dir " + out.string() + " " + good + " " + bad);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, bad + ":2:23: error: expected ';' but found '}'\n");
  EXPECT_EQ(read_file(out / "good_types.h"), "earlier");
  EXPECT_FALSE(fs::exists(out / "bad_types.h"));
  // The directory still holds only the earlier file.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// Misuse exits with 2, prints the message as the first line and then the usage text.
TEST(CommandLine, MisuseIsReportedWithUsage) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"x.bond", "bondc: error: --output-dir is required"},
      {"--output-dir out", "bondc: error: no schema files given"},
      {"--output-dir out --using uuid x.bond", "bondc: error: --using takes NAME=C++TYPE, not 'uuid'"},
      {"--output-dir out --verbose x.bond", "bondc: error: unknown option '--verbose'"},
      {"x.bond --output-dir", "bondc: error: --output-dir needs a value"},
  };
  for (const Case& c : cases) {
    ToolRun run = run_bondc(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << c.arguments;
    // Only the first line is compared; if there is no newline, find returns npos and the whole
    // output is used.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.message);
    EXPECT_NE(run.output.find("usage: bondc"), std::string::npos) << c.arguments;
  }
}

}  // namespace
}  // namespace bondc::testing
