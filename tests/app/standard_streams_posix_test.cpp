// The built program with unusual standard streams, as batch files and schedulers leave them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/run_program_posix.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir {
namespace {

// Runs the program in `directory` with standard output on a pipe nobody reads any more.
int runWithClosedPipe(const std::filesystem::path& directory) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::string program = testing::programPath().string();
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  return testing::waitForChild(child);
}

// A run with standard output closed runs as with it on the null device: its files are written
// and it ends with status 0.
TEST(StandardStreamsTest, ARunWithStandardOutputClosedWritesItsFiles) {
  testing::TempDir dir;
  testing::copySampleBoard(dir.path());
  const testing::ProgramRun run = testing::runForkedIn(dir.path(), {}, {}, testing::programPath(),
                                                       [] { return ::close(STDOUT_FILENO) == 0; });
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardError, "");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "BBS" / "MSGALL.BBS"));
}

TEST(StandardStreamsTest, ReportToAClosedPipeStillEndsWithStatusZero) {
  testing::TempDir dir;
  std::filesystem::create_directory("run");  // no KELVAN.CFG: the report goes to the pipe
  EXPECT_EQ(runWithClosedPipe(dir.path() / "run"), 0);
}

// Standard output that takes no byte (a full disk, a reader gone): the report is lost, so the
// check says so on standard error with status 3 instead of a verdict nobody read.
TEST(StandardStreamsTest, ACheckWhoseReportCannotBeWrittenEndsWithStatusThree) {
  const std::vector<std::pair<const char*, std::function<bool()>>> outputs = {
      {"/dev/full",
       [] {
         const int full = ::open("/dev/full", O_WRONLY);
         return full >= 0 && ::dup2(full, STDOUT_FILENO) == STDOUT_FILENO;
       }},
      {"a pipe whose reader has gone",
       [] {
         int ends[2];
         return ::pipe(ends) == 0 && ::close(ends[0]) == 0 &&
                ::dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO;
       }},
      {"closed", [] { return ::close(STDOUT_FILENO) == 0; }},
  };
  for (const auto& [name, redirect] : outputs) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    testing::copySampleBoard(dir.path());
    const testing::ProgramRun run =
        testing::runForkedIn(dir.path(), {"--check"}, {}, testing::programPath(), redirect);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.standardError,
              "kelvanir: the check cannot finish its report: standard output cannot be written\n");
  }
}

}  // namespace
}  // namespace kelvanir
