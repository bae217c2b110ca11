// One run at a time in a working directory, end to end on the sample board: runs started
// together end with the lists and the screen of one run and no backup left, with the program's
// own SORT and with a slow outside one; a run held in its sort keeps a second run waiting for
// the lock (seen in /proc/locks), but never the check, which says that a run is working, nor a
// reader or a writer of the board's files; a process that an interpreter leaves behind holds
// no lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/notation.h"
#include "support/outside_interpreter_posix.h"
#include "support/run_program_posix.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSource = KELVANIR_SOURCE_DIR;

// Waits until `ready` holds, for thirty seconds at most; false when it never did.
bool waitUntil(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A process waits in /proc/locks for the flock of the directory `dir`: its line is marked
// "->" and ends its device field with the directory's inode.
bool runWaitsForLockOf(const fs::path& dir) {
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) return false;
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  }
  return false;
}

// A copy of the sample board in the folder "board" of `dir`, beside the test's own files.
fs::path sampleBoardIn(const TempDir& dir) {
  const fs::path board = dir.path() / "board";
  fs::create_directories(board);
  copySampleBoard(board);
  return board;
}

// The lists and the screen of one good run on the sample board, as written by hand for the
// packages' check, and no backup left.
void expectOneRunsOutputs(const fs::path& dir) {
  for (const char* name : {"1.DAT", "2.DAT", "3.DAT", "MSGALL.BBS"}) {
    SCOPED_TRACE(name);
    const fs::path written = std::string(name) == "MSGALL.BBS" ? dir / "BBS" / name : dir / name;
    EXPECT_EQ(firstDifference(decodeNotationFile(kSource / "tests/package/sample" / name),
                              readFile(written)),
              "");
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_NE(entry.path().extension(), ".BAK") << entry.path();
  }
}

// An interpreter whose SORT orders as the program's own SORT does (bytes, a to z as A to Z,
// equal lines in their order). Its first SORT in the directory first waits until another run
// waits for the lock (twenty seconds at most), so that the runs surely overlap, and notes that
// it saw one in ../saw-waiter; every later SORT sorts at once.
fs::path writeOverlappingInterpreter(const fs::path& dir) {
  return writeInterpreterWithSort(
      dir,
      "in=${2#<}; out=${3#>}; ino=$(stat -c %i .)\n"
      "  if mkdir ../first-sort 2>/dev/null; then\n"
      "    i=0; while [ $i -lt 400 ]; do\n"
      "      if grep -q -- \"-> FLOCK.*:$ino \" /proc/locks; then : >../saw-waiter; break; fi\n"
      "      i=$((i + 1)); sleep 0.05\n"
      "    done\n"
      "  fi\n"
      "  LC_ALL=C sort -s -f \"$in\" >\"$out\"");
}

TEST(RunLockTest, RunsStartedTogetherEndWithOneRunsListsAndScreen) {
  const struct {
    const char* name;
    bool outside;
  } rows[] = {{"the program's own SORT", false}, {"a slow outside SORT", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const fs::path board = sampleBoardIn(dir);
    std::map<std::string, std::string> environment;
    if (row.outside) environment["COMSPEC"] = writeOverlappingInterpreter(dir.path()).string();
    std::vector<StartedProgram> runs;
    for (int n = 0; n < 4; ++n) {
      const std::string stem = (dir.path() / ("run" + std::to_string(n))).string();
      runs.push_back(startProgramIn(board, {}, environment, stem + ".stdout", stem + ".stderr"));
    }
    for (const StartedProgram& started : runs) {
      const ProgramRun run = finishProgram(started);
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardOutput, "");
      // Standard error is no terminal: a waiting run says nothing.
      EXPECT_EQ(run.standardError, "");
    }
    expectOneRunsOutputs(board);
    if (row.outside) {
      EXPECT_TRUE(fileExists(dir.path() / "saw-waiter"));
    }
  }
}

// A run held in its first SORT until the test removes ../hold.
fs::path writeHoldingInterpreter(const fs::path& dir) {
  return writeInterpreterWithSort(dir,
                                  "in=${2#<}; out=${3#>}\n"
                                  "  if mkdir ../first-sort 2>/dev/null; then\n"
                                  "    : >../hold; i=0\n"
                                  "    while [ -e ../hold ] && [ $i -lt 1000 ]; do\n"
                                  "      i=$((i + 1)); sleep 0.02\n"
                                  "    done\n"
                                  "  fi\n"
                                  "  LC_ALL=C sort -s -f \"$in\" >\"$out\"");
}

// The files of the board can be opened for reading and writing, and locked by another program
// with both kinds of lock, while the run works: the run locks only its directory.
void expectFilesFreeToOthers(const fs::path& board) {
  for (const char* name : {"KELVAN.CFG", "BBS/USERS.DAT", "BBS/CALLERS.LOG", "BBS/DATA/MCONF.DAT",
                           "BBS/DATA/FAREA.DAT", "BBS/DATA/USERS.SUP"}) {
    SCOPED_TRACE(name);
    const int fd = ::open((board / name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd, F_SETLK, &range), 0);
    char byte = 0;
    EXPECT_EQ(::pread(fd, &byte, 1, 0), 1);
    EXPECT_EQ(::pwrite(fd, &byte, 1, 0), 1);
    ::close(fd);
  }
}

TEST(RunLockTest, ARunAtWorkHoldsOffOnlyAnotherRun) {
  TempDir dir;
  const fs::path board = sampleBoardIn(dir);
  const std::map<std::string, std::string> environment = {
      {"COMSPEC", writeHoldingInterpreter(dir.path()).string()}};
  const std::string stem = (dir.path() / "check").string();
  const ProgramRun freeCheck = runProgramIn(board, {"--check"}, environment);

  const StartedProgram first =
      startProgramIn(board, {}, environment, stem + "1.stdout", stem + "1.stderr");
  ASSERT_TRUE(waitUntil([&] { return fileExists(dir.path() / "hold"); }))
      << "the first run never reached its SORT";
  expectFilesFreeToOthers(board);
  // The check neither waits nor changes its verdict; it says that a run is working.
  const ProgramRun heldCheck = runProgramIn(board, {"--check"}, environment);
  EXPECT_EQ(heldCheck.exitStatus, freeCheck.exitStatus);
  const std::size_t title = freeCheck.standardOutput.find('\n') + 1;
  EXPECT_EQ(heldCheck.standardOutput,
            freeCheck.standardOutput.substr(0, title) +
                "A run is working in this directory now: it may change the files while they "
                "are checked\n" +
                freeCheck.standardOutput.substr(title));
  EXPECT_EQ(freeCheck.standardOutput.find("A run is working"), std::string::npos);

  const StartedProgram second =
      startProgramIn(board, {}, environment, stem + "2.stdout", stem + "2.stderr");
  EXPECT_TRUE(waitUntil([&] { return runWaitsForLockOf(board); }))
      << "the second run does not wait for the lock";
  fs::remove(dir.path() / "hold");
  for (const StartedProgram* started : {&first, &second}) {
    const ProgramRun run = finishProgram(*started);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, "");
  }
  expectOneRunsOutputs(board);
}

// The interpreter starts a process in a session of its own, beyond the process group that the
// program ends after each command; it lives on after the run, and holds no lock: the next run
// in the directory goes straight through.
TEST(RunLockTest, AProcessLeftBehindByTheInterpreterHoldsNoLock) {
  TempDir dir;
  const fs::path board = sampleBoardIn(dir);
  const fs::path left = dir.path() / "left.pid";
  const fs::path interpreter = writeInterpreterWithSort(
      dir.path(),
      "in=${2#<}; out=${3#>}\n"
      "  if mkdir ../left 2>/dev/null; then\n"
      "    setsid sh -c 'echo $$ >../left.part && mv ../left.part ../left.pid && exec sleep 120' "
      "</dev/null >/dev/null 2>&1 &\n"
      // Only once it has left the process group may the command end, or the program's end of
      // the group would take it along.
      "    i=0; while [ ! -e ../left.pid ] && [ $i -lt 1000 ]; do i=$((i + 1)); sleep 0.01; done\n"
      "  fi\n"
      "  LC_ALL=C sort -s -f \"$in\" >\"$out\"");
  const std::map<std::string, std::string> environment = {{"COMSPEC", interpreter.string()}};
  const ProgramRun first = runProgramIn(board, {}, environment);
  EXPECT_EQ(first.exitStatus, 0);
  ASSERT_TRUE(waitUntil([&] { return fileExists(left); })) << "nothing was left behind";
  const pid_t leftover = std::stoi(readFile(left));
  ASSERT_EQ(::kill(leftover, 0), 0);
  const ProgramRun second = runProgramIn(board, {}, environment);
  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(second.standardError, "");
  EXPECT_EQ(::kill(leftover, 0), 0) << "the leftover ended before the second run did";
  expectOneRunsOutputs(board);
  ::kill(leftover, SIGKILL);
}

// A working directory that the user may write but not read cannot be opened for its lock: the
// run says so in one line and goes on without it. (Run as an unprivileged user: root reads any
// directory.)
TEST(RunLockTest, ALockThatCannotBeHadIsOneLineAndTheRunGoesOn) {
  const fs::path setpriv = "/usr/bin/setpriv";
  if (!fs::exists(setpriv)) GTEST_SKIP() << "no setpriv";
  TempDir dir;
  const fs::path board = sampleBoardIn(dir);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(board)) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(board, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                             fs::perms::group_exec | fs::perms::others_write |
                             fs::perms::others_exec);
  const ProgramRun run = runProgramIn(
      board, {"--reuid=65534", "--regid=65534", "--clear-groups", programPath().string()}, {},
      setpriv);
  fs::permissions(board, fs::perms::all);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError,
            "kelvanir: cannot lock this directory against a second run (Permission denied): "
            "running without the lock\n");
  expectOneRunsOutputs(board);
}

}  // namespace
}  // namespace kelvanir::testing
