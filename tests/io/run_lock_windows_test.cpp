// The run lock on Windows: one named mutex per working directory, whatever the case of the path
// it was entered by; another thread or process finds it held, and the check says so without
// waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <future>
#include <string>

#include "io/run_lock.h"
#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;

// What a lock of the current directory, taken in a thread of its own, finds.
RunLock::Outcome tryInAnotherThread() {
  return std::async(std::launch::async,
                    [] {
                      auto lock = makeWorkingDirectoryLock();
                      const RunLock::Outcome outcome = lock->tryTake().outcome;
                      lock->release();
                      return outcome;
                    })
      .get();
}

TEST(RunLockWindowsTest, OneDirectoryOneLock) {
  testing::TempDir dir;
  fs::create_directories(dir.path() / "Board");
  fs::create_directories(dir.path() / "other");
  fs::current_path(dir.path() / "Board");
  auto lock = makeWorkingDirectoryLock();
  ASSERT_EQ(lock->tryTake().outcome, RunLock::Outcome::taken);
  EXPECT_EQ(tryInAnotherThread(), RunLock::Outcome::heldByARun);
  // The same directory by another path, in other letter case: the same lock.
  std::string upper = (dir.path() / "BOARD").string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs::current_path(upper);
  EXPECT_EQ(tryInAnotherThread(), RunLock::Outcome::heldByARun);
  // Another directory has a lock of its own.
  fs::current_path(dir.path() / "other");
  EXPECT_EQ(tryInAnotherThread(), RunLock::Outcome::taken);
  fs::current_path(dir.path() / "Board");
  lock->release();
  EXPECT_EQ(tryInAnotherThread(), RunLock::Outcome::taken);
  fs::current_path(dir.path());
}

TEST(RunLockWindowsTest, TheCheckSaysThatARunIsWorking) {
  testing::TempDir dir;
  const fs::path board = dir.path() / "board";
  fs::create_directories(board);
  testing::copySampleBoard(board);
  const testing::ProgramRun free = testing::runProgramIn(board, {"--check"});
  fs::current_path(board);
  auto lock = makeWorkingDirectoryLock();
  ASSERT_EQ(lock->tryTake().outcome, RunLock::Outcome::taken);
  const testing::ProgramRun held = testing::runProgramIn(board, {"--check"});
  lock->release();
  fs::current_path(dir.path());
  EXPECT_EQ(held.exitStatus, free.exitStatus);
  const std::size_t title = free.standardOutput.find('\n') + 1;
  EXPECT_EQ(held.standardOutput,
            free.standardOutput.substr(0, title) +
                "A run is working in this directory now: it may change the files while they "
                "are checked\r\n" +
                free.standardOutput.substr(title));
}

}  // namespace
}  // namespace kelvanir
