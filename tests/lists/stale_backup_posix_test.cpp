// A k.BAK found before the RENAME, on a real POSIX disk: removed by its own name unless it is
// one of the lists the run wrote or cannot be removed, in which case the network's commands
// are skipped and nothing is removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "io/system_platform.h"
#include "lists/builtin_interpreter.h"
#include "lists/sorting.h"
#include "support/fakes.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::readFile;
using testing::writeFile;

TEST(StaleBackupTest, RemovedOrTheSortSkipped) {
  const std::string skipped = "; network 1's sort commands are skipped and 1.DAT stays unsorted";
  const std::string sameAs1 = "1.BAK is the same file as the list 1.DAT that this run wrote" +
                              skipped + ", and nothing is removed";
  const std::string sameAs2 = "1.BAK is the same file as the list 2.DAT that this run wrote" +
                              skipped + ", and nothing is removed";
  const struct {
    const char* name;
    std::function<void()> arrange;  // before the lists are written
    std::string why;                // empty: 1.BAK is removed and the sort may run
  } rows[] = {
      {"no backup", [] {}, ""},
      {"a stale file", [] { writeFile("1.BAK", "STALE\r\n"); }, ""},
      {"1.DAT a link to it",
       [] {
         writeFile("1.BAK", "STALE\r\n");
         fs::create_symlink("1.BAK", "1.DAT");
       },
       sameAs1},
      {"1.DAT a link to a link to it",
       [] {
         writeFile("1.BAK", "STALE\r\n");
         fs::create_symlink("1.BAK", "OTHER");
         fs::create_symlink("OTHER", "1.DAT");
       },
       sameAs1},
      {"a hard link of 1.DAT",
       [] {
         writeFile("1.BAK", "STALE\r\n");
         fs::create_hard_link("1.BAK", "1.DAT");
       },
       sameAs1},
      {"2.DAT a link to it",
       [] {
         writeFile("1.BAK", "STALE\r\n");
         fs::create_symlink("1.BAK", "2.DAT");
       },
       sameAs2},
      {"a link to 1.DAT", [] { fs::create_symlink("1.DAT", "1.BAK"); }, sameAs1},
      {"a directory",
       [] {
         fs::create_directory("1.BAK");
         writeFile("1.BAK/KEEP", "kept\r\n");
       },
       "cannot remove the stale backup 1.BAK: Is a directory" + skipped},
      {"a link to a directory",
       [] {
         fs::create_directory("OLD");
         fs::create_directory_symlink("OLD", "1.BAK");
       },
       ""},
      {"a link to nothing", [] { fs::create_symlink("NOWHERE", "1.BAK"); }, ""},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("1.BAK", 0644), 0); }, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    row.arrange();
    auto fs = makeSystemFileSystem();
    for (const char* name : {"1.DAT", "1.BAK", "2.DAT", "2.BAK"}) fs->claimOwnName(name);
    writeFile("1.DAT", crlfLines({"b", "a"}));
    writeFile("2.DAT", crlfLines({"d", "c"}));
    const testing::Snapshot before = testing::snapshot(dir.path());
    const std::optional<ErrorCause> why = clearStaleBackup(*fs, 1, 2);
    EXPECT_EQ(why ? std::string(why->text()) : std::string(), row.why);
    testing::Snapshot expected = before;
    if (!why) {
      expected.erase("1.BAK");
      for (auto it = expected.begin(); it != expected.end();) {
        it = it->first.starts_with("1.BAK/") ? expected.erase(it) : std::next(it);
      }
    }
    // Nothing else is touched: no link is followed, no directory emptied.
    EXPECT_EQ(testing::snapshot(dir.path()), expected);
  }
}

// The run's whole sort with a skipped network: no command of network 1 runs, network 2 is
// sorted, and the sink hears of network 1 once.
TEST(StaleBackupTest, ASkippedNetworkRunsNoCommand) {
  testing::TempDir dir;
  writeFile("1.BAK", "STALE\r\n");
  fs::create_symlink("1.BAK", "1.DAT");
  auto fs = makeSystemFileSystem();
  for (const char* name : {"1.DAT", "1.BAK", "2.DAT", "2.BAK"}) fs->claimOwnName(name);
  writeFile("1.DAT", crlfLines({"b", "a"}));
  writeFile("2.DAT", crlfLines({"d", "c"}));
  BuiltinInterpreter builtin(*fs, [](std::string_view message) { ADD_FAILURE() << message; });
  testing::RecordingRunner runner([&](std::string_view command) { builtin.run(command); });
  LineDigest list1, list2;
  for (const char* line : {"b", "a"}) list1.add(line);
  for (const char* line : {"d", "c"}) list2.add(line);
  std::vector<std::size_t> skipped;
  sortNetworkLists(runner, *fs, "1", {list1, list2},
                   [&](const SkippedSort& sort) { skipped.push_back(sort.network); });
  EXPECT_EQ(skipped, std::vector<std::size_t>{1});
  EXPECT_EQ(runner.commands,
            (std::vector<std::string>{"RENAME 2.DAT 2.BAK", "SORT <2.BAK >2.DAT", "DEL 2.BAK"}));
  EXPECT_EQ(readFile("1.BAK"), crlfLines({"b", "a"}));
  EXPECT_TRUE(fs::is_symlink("1.DAT"));
  EXPECT_EQ(readFile("2.DAT"), crlfLines({"c", "d"}));
}

}  // namespace
}  // namespace kelvanir
