// Sorting the lists on Windows, end to end: the system's interpreter keeps every list whether
// or not it has a SORT (Wine's has none), and without COMSPEC the program's own one sorts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "support/board_file.h"
#include "support/check_against_run.h"
#include "support/configuration_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::buildBoardFiles;
using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Two networks, each listed out of name order; SortFlag is 1.
class SortRun {
 public:
  SortRun() {
    runDir_ = dir_.path() / "board";
    writeFile(runDir_ / "KELVAN.CFG", testing::ConfigurationBuilder()
                                          .set(&Settings::sortFlag, "1")
                                          .network("TREES", "Trees")
                                          .network("FISH", "Fish")
                                          .bytes());
    writeFile(runDir_ / "CALLERS.LOG", crlfLines({"SYSOP logged on at 08:00"}));
    const auto files = buildBoardFiles(
        "user | name=SYSOP | security=100\n"
        "conference | name=Oak | network=TREES\n"
        "conference | name=Trout | network=FISH\n"
        "conference | name=Birch | network=TREES\n"
        "conference | name=Carp | network=FISH\n"
        "conference | name=Elm | network=TREES\n");
    for (const auto& [path, bytes] : files) writeFile(runDir_ / path, bytes);
  }

  testing::ProgramRun run(const std::map<std::string, std::string>& environment) {
    return testing::runProgramIn(runDir_, {}, environment);
  }
  // The check of the board as it stands, which it leaves as it is.
  testing::ProgramRun check(const std::map<std::string, std::string>& environment) {
    return testing::runProgramIn(runDir_, {"--check"}, environment);
  }
  std::string file(const char* name) const { return readFile(runDir_ / name); }
  bool has(const char* name) const { return fileExists(runDir_ / name); }
  const std::filesystem::path& runDir() const { return runDir_; }

 private:
  TempDir dir_;
  std::filesystem::path runDir_;
};

// The list lines as written: name in 33 columns, the number in 4, the alias mark in 7.
const std::string kOak = "Oak" + std::string(30, ' ') + "0001" + std::string(7, ' ');
const std::string kTrout = "Trout" + std::string(28, ' ') + "0002" + std::string(7, ' ');
const std::string kBirch = "Birch" + std::string(28, ' ') + "0003" + std::string(7, ' ');
const std::string kCarp = "Carp" + std::string(29, ' ') + "0004" + std::string(7, ' ');
const std::string kElm = "Elm" + std::string(30, ' ') + "0005" + std::string(7, ' ');

// A run that ends with an error report still exits with status 0, so the exit status alone cannot
// tell the two apart and the output has to be searched for this part of the report.
constexpr const char* kReportMark = " in module KLV ";

// With a null path SearchPathA looks in the system's usual search locations. It returns the length
// of the path found, or 0 when there is none.
bool systemHasSort() {
  char found[MAX_PATH];
  return ::SearchPathA(nullptr, "sort.exe", nullptr, MAX_PATH, found, nullptr) > 0;
}

TEST(WindowsSortingTest, TheSystemInterpreterKeepsEveryList) {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr) GTEST_SKIP() << "no COMSPEC";
  SortRun board;
  const auto run = board.run({{"COMSPEC", comspec}});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput.find(kReportMark), std::string::npos) << run.standardOutput;
  if (systemHasSort()) {
    EXPECT_EQ(board.file("1.DAT"), crlfLines({kBirch, kElm, kOak}));
    EXPECT_EQ(board.file("2.DAT"), crlfLines({kCarp, kTrout}));
  } else {
    // SORT failed after its redirection emptied the list: the backup is put back.
    EXPECT_EQ(board.file("1.DAT"), crlfLines({kOak, kBirch, kElm}));
    EXPECT_EQ(board.file("2.DAT"), crlfLines({kTrout, kCarp}));
  }
  EXPECT_FALSE(board.has("1.BAK"));
  EXPECT_FALSE(board.has("2.BAK"));
  // The display file is written after the sorting, so finding it shows that the run went on
  // whether or not SORT worked.
  EXPECT_TRUE(board.has("MSGALL.BBS"));
}

TEST(WindowsSortingTest, WithoutComspecTheProgramSortsItself) {
  // The expected results are those of the program's own interpreter, so the test does not apply
  // where the drive's root offers another one.
  if (fileExists("\\COMMAND.COM")) GTEST_SKIP() << "the drive has a \\COMMAND.COM";
  SortRun board;
  const auto run = board.run({});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(board.file("1.DAT"), crlfLines({kBirch, kElm, kOak}));
  EXPECT_EQ(board.file("2.DAT"), crlfLines({kCarp, kTrout}));
  EXPECT_FALSE(board.has("1.BAK"));
  EXPECT_FALSE(board.has("2.BAK"));
}

// A directory 1.BAK, which DeleteFile refuses: network 1's commands are skipped with one line
// on standard error, ended as Windows ends lines, and the directory stays; network 2 is sorted.
TEST(WindowsSortingTest, ABackupThatCannotBeRemovedSkipsItsNetworkWithALine) {
  if (fileExists("\\COMMAND.COM")) GTEST_SKIP() << "the drive has a \\COMMAND.COM";
  SortRun board;
  std::filesystem::create_directory(board.runDir() / "1.BAK");
  writeFile(board.runDir() / "1.BAK" / "KEEP.TXT", "kept\r\n");
  const auto check = board.check({});
  const auto run = board.run({});
  testing::expectCheckForesees(check, run, testing::Foresight::filesDecide);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError,
            "kelvanir: cannot remove the stale backup 1.BAK: Access is denied; network 1's sort "
            "commands are skipped and 1.DAT stays unsorted\r\n");
  EXPECT_EQ(board.file("1.DAT"), crlfLines({kOak, kBirch, kElm}));
  EXPECT_EQ(board.file("2.DAT"), crlfLines({kCarp, kTrout}));
  EXPECT_EQ(board.file("1.BAK/KEEP.TXT"), "kept\r\n");
}

TEST(WindowsSortingTest, AnInterpreterThatCannotStartEndsTheRunWithItsReport) {
  SortRun board;
  const auto missing = board.runDir() / "NO SUCH" / "COMMAND.COM";
  const auto check = board.check({{"COMSPEC", missing.string()}});
  const auto run = board.run({{"COMSPEC", missing.string()}});
  testing::expectCheckForesees(check, run, testing::Foresight::filesDecide);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "\r\nIllegal function call in module KLV      at address 1C4A:0418\r\n");
  EXPECT_EQ(board.file("1.DAT"), crlfLines({kOak, kBirch, kElm}));
  EXPECT_FALSE(board.has("MSGALL.BBS"));
}

}  // namespace
}  // namespace kelvanir
