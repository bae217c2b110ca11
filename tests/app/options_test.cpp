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
      {{"-H"}, ProgramOption::run},
      {{"-x"}, ProgramOption::run},
      {{"-"}, ProgramOption::run},
      {{"-help"}, ProgramOption::run},
      {{"/CHECK/L"}, ProgramOption::run},
      {{"/L"}, ProgramOption::run},
      {{"/L", "-x--check"}, ProgramOption::run},
      // Two hyphens and no option: a mistake, whatever else is given.
      {{"--HELP"}, ProgramOption::usageError},
      {{"--chek"}, ProgramOption::usageError},
      {{"--check=1"}, ProgramOption::usageError},
      {{"--CHECK"}, ProgramOption::usageError},
      {{"--version "}, ProgramOption::usageError},
      {{"--"}, ProgramOption::usageError},
      {{"---check"}, ProgramOption::usageError},
      {{"/L", "--chek"}, ProgramOption::usageError},
      {{"--check", "--chek"}, ProgramOption::usageError},
      {{"--help", "--chek"}, ProgramOption::usageError},
      {{"--chek", "--version"}, ProgramOption::usageError},
      // Usage and the version do nothing, so either wins over a check.
      {{"--check", "--version"}, ProgramOption::version},
      {{"--version", "-h"}, ProgramOption::help},
      {{"--check", "/?", "--version"}, ProgramOption::help},
  };
  for (const auto& row : rows) {
    const CommandLine line = readCommandLine(row.arguments);
    SCOPED_TRACE(line.commandTail);
    EXPECT_EQ(line.option, row.option);
  }
}

TEST(OptionsTest, TheTailIsEveryArgumentAndAMistakeIsNamed) {
  const struct {
    std::vector<std::string> arguments;
    std::string commandTail;
    std::string mistake;
  } rows[] = {
      {{}, "", ""},
      {{"/L"}, "/L", ""},
      {{"--check", "/l", "x y"}, "--check /l x y", ""},
      {{"--chek"}, "--chek", "kelvanir: unknown option --chek"},
      {{"/L", "--", "--HELP"}, "/L -- --HELP", "kelvanir: unknown option --"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.commandTail);
    const CommandLine line = readCommandLine(row.arguments);
    EXPECT_EQ(line.commandTail, row.commandTail);
    EXPECT_EQ(line.mistake, row.mistake);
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

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// In a directory without KELVAN.CFG a run ends with the report for the missing file.
TEST(OptionsTest, ArgumentsThatAreNoOptionsDoARun) {
  for (const char* argument : {"x--help", "-help", "-x", "-", "/CHECKS"}) {
    SCOPED_TRACE(argument);
    testing::TempDir dir;
    const testing::ProgramRun run = testing::runProgramIn(dir.path(), {argument});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  }
}

// A mistyped option on a live board: one line and the usage on standard error, exit status 64,
// no run, no check, nothing written.
TEST(OptionsTest, MistypedOptionsTouchNothing) {
  SampleBoard board;
  const testing::Snapshot before = testing::snapshot(board.dir.path());
  const std::string usage = testing::runProgramIn(board.dir.path(), {"--help"}).standardOutput;
  ASSERT_EQ(usage.rfind("Usage: kelvanir", 0), 0u) << usage;
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } rows[] = {
      {{"--chek"}, "--chek"},
      {{"--HELP"}, "--HELP"},
      {{"--check=1"}, "--check=1"},
      {{"--"}, "--"},
      {{"--CHECK"}, "--CHECK"},
      {{"/L", "--chek"}, "--chek"},
      {{"--check", "--Check"}, "--Check"},
      {{"--help", "--halp"}, "--halp"},
      {{"--version", "--verison", "--"}, "--verison"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.named);
    const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), row.arguments);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              std::string("kelvanir: unknown option ") + row.named + kLineEnd + usage);
    EXPECT_EQ(testing::snapshot(board.dir.path()), before);
  }
}

}  // namespace
}  // namespace kelvanir
