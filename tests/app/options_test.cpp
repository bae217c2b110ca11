#include "app/options.h"

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;

TEST(OptionsTest, OnlyWholeArgumentsAreOptions) {
  const struct {
    std::vector<std::string> arguments;
    ProgramOption option;
  } rows[] = {
      {{}, ProgramOption::run},
      {{"--help"}, ProgramOption::help},
      {{"-h"}, ProgramOption::help},
      {{"/?"}, ProgramOption::help},
      {{"--version"}, ProgramOption::version},
      {{"--check"}, ProgramOption::check},
      {{"/CHECK"}, ProgramOption::check},
      {{"/check"}, ProgramOption::check},
      {{"/Check"}, ProgramOption::check},
      {{"--check", "/L"}, ProgramOption::check},
      {{"/L", "--check"}, ProgramOption::check},
      {{"x--help"}, ProgramOption::run},
      {{"--HELP"}, ProgramOption::run},
      {{"-H"}, ProgramOption::run},
      {{"--check=1"}, ProgramOption::run},
      {{"--CHECK"}, ProgramOption::run},
      {{"--version "}, ProgramOption::run},
      {{"/CHECK/L"}, ProgramOption::run},
      {{"/L"}, ProgramOption::run},
      // Usage and the version do nothing, so either wins over a check.
      {{"--check", "--version"}, ProgramOption::version},
      {{"--version", "-h"}, ProgramOption::help},
      {{"--check", "/?", "--version"}, ProgramOption::help},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(commandTail(row.arguments));
    EXPECT_EQ(chooseOption(row.arguments), row.option);
  }
}

// The sample board, copied into a fresh directory.
struct SampleBoard {
  testing::TempDir dir;
  SampleBoard() {
    testing::copyTree(fs::path(KELVANIR_SOURCE_DIR) / "examples" / "board", dir.path());
  }
};

TEST(OptionsTest, UsageAndVersionChangeNothing) {
  SampleBoard board;
  const testing::Snapshot before = testing::snapshot(board.dir.path());
  std::string usage;
  for (const char* option : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(option);
    const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), {option});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    if (usage.empty()) usage = run.standardOutput;
    EXPECT_EQ(run.standardOutput, usage);
    EXPECT_EQ(testing::snapshot(board.dir.path()), before);
  }
  EXPECT_EQ(usage.rfind("Usage: kelvanir [/L]", 0), 0u);
  for (const char* mention :
       {"--check", "/CHECK", "--version", "KELVAN.CFG", "MSGALL.BBS", "README", "kelvanir(1)"}) {
    EXPECT_NE(usage.find(mention), std::string::npos) << mention;
  }

  const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), {"--version", "/L"});
  EXPECT_EQ(run.exitStatus, 0);
#ifdef _WIN32
  EXPECT_EQ(run.standardOutput, "Kelvanir 3.0.0\r\n");
#else
  EXPECT_EQ(run.standardOutput, "Kelvanir 3.0.0\n");
#endif
  EXPECT_EQ(testing::snapshot(board.dir.path()), before);
}

// In a directory without KELVAN.CFG a run ends with the report for the missing file.
TEST(OptionsTest, ArgumentsThatAreNoOptionsDoARun) {
  for (const char* argument : {"x--help", "--HELP", "--check=1", "-help", "/CHECKS"}) {
    SCOPED_TRACE(argument);
    testing::TempDir dir;
    const testing::ProgramRun run = testing::runProgramIn(dir.path(), {argument});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  }
}

}  // namespace
}  // namespace kelvanir
