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

// Whether FILE can be opened with no sharing at all: no other process holds it open.
bool nobodyHolds(const char* file) {
  const HANDLE handle =
      ::CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

// A command that ends at once but leaves a writer behind, a batch file that holds OUT.TXT open
// and never ends: the writer is ended with the command, long before any limit. The command
// ends only once the writer holds its file.
TEST(WindowsInterpreterTest, AWriterThatTheCommandLeftBehindIsEnded) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  writeFile("LOOP.BAT", ":again\r\ngoto again\r\n");
  writeFile("LEAVE.BAT",
            "start /b cmd /c \"LOOP.BAT >OUT.TXT\"\r\n"
            ":wait\r\n"
            "if not exist OUT.TXT goto wait\r\n");
  {
    const auto interpreter = makeOutsideInterpreter(*comspec, std::chrono::seconds(20));
    interpreter->run("LEAVE.BAT");
    ASSERT_TRUE(fileExists("OUT.TXT")) << "the writer never started";
    // Its end is asynchronous: at most ten seconds until nobody holds the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!nobodyHolds("OUT.TXT") && std::chrono::steady_clock::now() < deadline) ::Sleep(10);
    EXPECT_TRUE(nobodyHolds("OUT.TXT")) << "the writer still holds OUT.TXT";
  }
}

// The check asks whether the interpreter could start; its answer is what the start then does.
TEST(WindowsInterpreterTest, TheStartIsPredictedAsItHappens) {
  const auto comspec = systemInterpreter();
  if (!comspec) GTEST_SKIP() << "no COMSPEC";
  TempDir dir;
  std::filesystem::create_directory("A DIRECTORY");
  auto fs = makeSystemFileSystem();
  const struct {
    const char* name;
    std::string program;
    ErrorKind expected;
  } rows[] = {
      {"the system's interpreter", *comspec, ErrorKind::none},
      {"a missing program", (dir.path() / "NONE" / "COMMAND.COM").string(),
       ErrorKind::illegalFunctionCall},
      {"a directory", (dir.path() / "A DIRECTORY").string(), ErrorKind::illegalFunctionCall},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto interpreter = makeOutsideInterpreter(row.program);
    const StartOutlook outlook = interpreter->predictStart(*fs);
    ErrorKind started = ErrorKind::none;
    try {
      interpreter->run("REM");
    } catch (const RunError& error) {
      started = error.kind();
    }
    EXPECT_EQ(started, row.expected);
    EXPECT_EQ(outlook.failure.kind, started);
  }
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
