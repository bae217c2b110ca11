// The outside command interpreter on Windows: "COMSPEC /C command" in the program's current
// directory and environment, waited for; an interpreter that cannot start ends the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The system's own command interpreter, as Windows (and Wine) set COMSPEC.
std::optional<std::string> systemInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr || !fileExists(comspec)) return std::nullopt;
  return comspec;
}

TEST(WindowsInterpreterTest, RunsInTheCurrentDirectoryAndIsWaitedFor) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  writeFile("1.DAT", "list\r\n");
  makeOutsideInterpreter(*comspec)->run("RENAME 1.DAT 1.BAK");
  EXPECT_FALSE(fileExists("1.DAT"));
  EXPECT_EQ(readFile("1.BAK"), "list\r\n");
}

TEST(WindowsInterpreterTest, InheritsTheEnvironment) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  writeFile("GONE.BAK", "x");
  ASSERT_TRUE(::SetEnvironmentVariableA("KELVANIR_TEST_NAME", "GONE.BAK"));
  makeOutsideInterpreter(*comspec)->run("DEL %KELVANIR_TEST_NAME%");
  ::SetEnvironmentVariableA("KELVANIR_TEST_NAME", nullptr);
  EXPECT_FALSE(fileExists("GONE.BAK"));
}

TEST(WindowsInterpreterTest, AProgramPathWithBlanksIsOneWord) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  std::filesystem::create_directory("Shell Dir");
  std::filesystem::copy_file(*comspec, "Shell Dir\\CMD.EXE");
  writeFile("2.DAT", "x");
  const std::string program = (dir.path() / "Shell Dir" / "CMD.EXE").string();
  makeOutsideInterpreter(program)->run("RENAME 2.DAT 2.BAK");
  EXPECT_TRUE(fileExists("2.BAK"));
}

// A batch file that loops for ever is ended, with its interpreter, once the time is up.
TEST(WindowsInterpreterTest, ACommandThatNeverEndsIsEnded) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  writeFile("LOOP.BAT", ":again\r\ngoto again\r\n");
  makeOutsideInterpreter(*comspec, std::chrono::milliseconds(500))->run("LOOP.BAT");
  endRunningCommand();  // with no command running: nothing happens
}

TEST(WindowsInterpreterTest, AnInterpreterThatCannotStartIsIllegalFunctionCall) {
  TempDir dir;
  writeFile("NOT A PROGRAM.COM", "plain text");
  for (const std::string& program :
       {(dir.path() / "NONE" / "COMMAND.COM").string(), std::string("\\NO\\SUCH\\COMMAND.COM"),
        (dir.path() / "NOT A PROGRAM.COM").string()}) {
    SCOPED_TRACE(program);
    EXPECT_RUN_ERROR(makeOutsideInterpreter(program)->run("DEL 1.BAK"),
                     ErrorKind::illegalFunctionCall, Location::startInterpreter);
  }
}

}  // namespace
}  // namespace kelvanir
