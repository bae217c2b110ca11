// The outside command interpreter on POSIX: a command that does not end is ended after the
// time limit with every process it started, and the sort phase then keeps the list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "io/system_platform.h"
#include "lists/sorting.h"
#include "support/process_end_posix.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir {
namespace {

using namespace std::chrono_literals;
using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A stand-in interpreter: `body` runs with the command as $2.
std::string writeInterpreter(const std::string& body) {
  const std::string path = (std::filesystem::current_path() / "interpreter.sh").string();
  writeFile(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

pid_t pidIn(const std::string& file) { return static_cast<pid_t>(std::stoi(readFile(file))); }

// Ends a process that a row left running, so that a fault of the runner fails the row and
// leaves nothing behind.
struct EndedAfterwards {
  std::string pidFile;
  ~EndedAfterwards() {
    if (fileExists(pidFile) && !readFile(pidFile).empty()) ::kill(pidIn(pidFile), SIGKILL);
  }
};

TEST(PosixInterpreterTest, ACommandIsEndedWithWhatItStarted) {
  const struct {
    const char* name;
    std::string body;
  } rows[] = {
      {"sleeps, with a child that sleeps", "sleep 1000 & echo $! >CHILD.PID; sleep 1000"},
      // SIGTERM is ignored by the whole group: SIGKILL a second later ends it.
      {"ignores SIGTERM", "trap '' TERM; sleep 1000 & echo $! >CHILD.PID; while :; do :; done"},
      // Ends at once, long before the limit; what it left running in its group ends with it.
      {"ends, leaving a child that sleeps", "sleep 1000 & echo $! >CHILD.PID"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const EndedAfterwards child{"CHILD.PID"};
    const auto interpreter =
        makeOutsideInterpreter(writeInterpreter("exec >/dev/null 2>&1\n" + row.body), 300ms);
    interpreter->run("SORT <1.BAK >1.DAT");
    ASSERT_TRUE(fileExists("CHILD.PID"));
    EXPECT_TRUE(testing::endsSoon(pidIn("CHILD.PID"))) << "the interpreter's child still runs";
  }
}

// An interpreter that leaves the process group made for it, for the program's own, is still
// ended at the limit, by its process id: the program's own group is never signalled. The run
// happens in a child process, the program, which must end normally, and before its deadline.
TEST(PosixInterpreterTest, AnInterpreterInTheProgramsOwnGroupIsEndedAtTheLimit) {
  TempDir dir;
  const EndedAfterwards shell{"SHELL.PID"};
  const auto interpreter = makeOutsideInterpreter(
      writeInterpreter("exec >/dev/null 2>&1\n"
                       "exec perl -e 'setpgrp(0, getpgrp(getppid())) or die; "
                       "open(my $f, \">\", \"SHELL.PID\") or die; print $f $$; close $f; "
                       "sleep 1000'"),
      300ms);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    interpreter->run("SORT <1.BAK >1.DAT");
    ::_exit(0);
  }
  EXPECT_EQ(testing::waitForChild(program), 0) << "the program itself was ended";
  ASSERT_TRUE(fileExists("SHELL.PID")) << "the interpreter never joined the program's group";
  EXPECT_TRUE(testing::endsSoon(pidIn("SHELL.PID"))) << "the interpreter still runs";
}

TEST(PosixInterpreterTest, ASortThatNeverEndsKeepsTheList) {
  TempDir dir;
  const std::string body = R"(set -- $2
case "$1" in
RENAME) mv -- "$2" "$3" ;;
SORT) : >"${3#>}"; echo partial >"${3#>}"; sleep 1000 ;;
DEL) rm -f -- "$2" ;;
esac)";
  const auto interpreter = makeOutsideInterpreter(writeInterpreter(body), 300ms);
  auto fs = makeSystemFileSystem();
  writeFile("1.DAT", crlfLines({"b", "a"}));
  LineDigest written;
  for (const char* line : {"b", "a"}) written.add(line);
  sortNetworkLists(*interpreter, *fs, "1", {written},
                   [](const SkippedSort& s) { ADD_FAILURE() << s.why.text(); });
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

// What a handler of a signal that ends the program does while a command runs. The interpreter
// may write its process id before run() has stored its group, so the handler's call is
// repeated until run() returns. A command that the call does not end fails the test when the
// handler gives up, long before the command's own limit.
TEST(PosixInterpreterTest, EndRunningCommandEndsTheCommandAtOnce) {
  TempDir dir;
  const auto interpreter =
      makeOutsideInterpreter(writeInterpreter("echo $$ >SHELL.PID; sleep 1000"), 120s);
  std::atomic<bool> runEnded{false};
  std::atomic<bool> gaveUp{false};
  std::atomic<bool> sawShell{false};
  std::thread handler([&] {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!runEnded.load()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        // Ends the command as the test's own last resort, so that run() returns and the test
        // fails at once rather than at the command's limit.
        gaveUp.store(true);
        if (sawShell.load()) ::kill(-pidIn("SHELL.PID"), SIGKILL);
        return;
      }
      if (!sawShell.load()) {
        sawShell.store(fileExists("SHELL.PID") && !readFile("SHELL.PID").empty());
      } else {
        endRunningCommand();
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  interpreter->run("SORT <1.BAK >1.DAT");
  runEnded.store(true);
  handler.join();
  ASSERT_FALSE(gaveUp.load()) << (sawShell.load()
                                      ? "the command still ran 30 s after its shell started"
                                      : "the interpreter never wrote SHELL.PID in 30 s");
  EXPECT_TRUE(testing::endsSoon(pidIn("SHELL.PID")));
  endRunningCommand();  // with no command running: nothing happens
}

}  // namespace
}  // namespace kelvanir
