#include "lists/sorting.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/fatal_error.h"
#include "io/system_platform.h"
#include "lists/builtin_interpreter.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::RecordingRunner;
using testing::writeFile;

using Commands = std::vector<std::string>;

// For the runs in which no network's commands may be skipped.
const SkippedSortSink kNotSkipped = [](const SkippedSort& skipped) {
  ADD_FAILURE() << "network " << skipped.network << " skipped: " << skipped.why.text();
};

// What the run wrote into each of `networks` lists: `lines`, in this order.
std::vector<LineDigest> written(const std::vector<std::string>& lines, std::size_t networks = 1) {
  LineDigest digest;
  for (const std::string& line : lines) digest.add(line);
  return std::vector<LineDigest>(networks, digest);
}

// An interpreter that runs every command with `builtin` except the one starting with `verb`,
// for which it does `instead`.
RecordingRunner interpreterWhere(CommandRunner& builtin, std::string_view verb,
                                 std::function<void()> instead) {
  return RecordingRunner([&builtin, verb, instead](std::string_view command) {
    if (command.starts_with(verb)) {
      instead();
    } else {
      builtin.run(command);
    }
  });
}

struct SortRun {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::vector<std::string> messages;
  BuiltinInterpreter builtin{*fs, [this](std::string_view m) { messages.emplace_back(m); }};
};

TEST(SortingTest, OnlyExactlyOneSorts) {
  for (const char* flag : {"0", "", "1 ", " 1", "yes", "01", "l"}) {
    SCOPED_TRACE(flag);
    SortRun run;
    RecordingRunner runner;
    writeFile("1.DAT", crlfLines({"b", "a"}));
    sortNetworkLists(runner, *run.fs, flag, written({"b", "a"}), kNotSkipped);
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  }
}

TEST(SortingTest, ThreeCommandsPerNetworkInOrder) {
  SortRun run;
  RecordingRunner runner([&](std::string_view command) { run.builtin.run(command); });
  for (int k : {1, 2, 3, 10, 11, 12})
    writeFile(std::to_string(k) + ".DAT", crlfLines({"b", "A", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "A", "a"}, 12), kNotSkipped);
  Commands expected;
  for (int k = 1; k <= 12; ++k) {
    const std::string n = std::to_string(k);
    if (k >= 4 && k <= 9) {  // no list file: the rename fails and the network is left alone
      expected.push_back("RENAME " + n + ".DAT " + n + ".BAK");
      continue;
    }
    expected.insert(expected.end(), {"RENAME " + n + ".DAT " + n + ".BAK",
                                     "SORT <" + n + ".BAK >" + n + ".DAT", "DEL " + n + ".BAK"});
  }
  EXPECT_EQ(runner.commands, expected);
  for (int k : {1, 2, 3, 10, 11, 12}) {
    EXPECT_EQ(readFile(std::to_string(k) + ".DAT"), crlfLines({"A", "a", "b"}));
    EXPECT_FALSE(fileExists(std::to_string(k) + ".BAK"));
  }
}

TEST(SortingTest, NoNetworksRunNothing) {
  SortRun run;
  RecordingRunner runner;
  sortNetworkLists(runner, *run.fs, "1", {}, kNotSkipped);
  EXPECT_TRUE(runner.commands.empty());
}

TEST(SortingTest, AnInterpreterWithoutSortKeepsTheListComplete) {
  SortRun run;
  // It renames and deletes like the DOS commands, and knows no SORT: the output redirection
  // still empties the list file.
  RecordingRunner runner = interpreterWhere(run.builtin, "SORT", [&] { writeFile("1.DAT", ""); });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(runner.commands, (Commands{"RENAME 1.DAT 1.BAK", "SORT <1.BAK >1.DAT"}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

TEST(SortingTest, AnInterpreterThatCannotRenameLeavesTheListAlone) {
  SortRun run;
  RecordingRunner runner;  // does nothing at all
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(runner.commands, (Commands{"RENAME 1.DAT 1.BAK"}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
}

TEST(SortingTest, AStaleBackupIsRemovedAndTheFreshListSorted) {
  SortRun run;
  RecordingRunner runner([&](std::string_view command) { run.builtin.run(command); });
  writeFile("1.DAT", crlfLines({"new b", "new a"}));
  writeFile("1.BAK", crlfLines({"stale"}));
  sortNetworkLists(runner, *run.fs, "1", written({"new b", "new a"}), kNotSkipped);
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"new a", "new b"}));
  EXPECT_FALSE(fileExists("1.BAK"));
  EXPECT_TRUE(run.messages.empty());
}

TEST(SortingTest, ASortThatLosesLinesIsUndone) {
  SortRun run;
  RecordingRunner runner =
      interpreterWhere(run.builtin, "SORT", [&] { writeFile("1.DAT", crlfLines({"a"})); });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

TEST(SortingTest, ABackupThatCannotBePutBackEndsTheRun) {
  testing::TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  fs.failRename["1.BAK"] = ErrorKind::permissionDenied;
  BuiltinInterpreter builtin(fs, [](std::string_view) {});
  RecordingRunner runner =
      interpreterWhere(builtin, "SORT", [&] { writeFile("1.DAT", crlfLines({"a"})); });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  try {
    sortNetworkLists(runner, fs, "1", written({"b", "a"}), kNotSkipped);
    ADD_FAILURE() << "the run went on without its list";
  } catch (const RunError& error) {
    EXPECT_EQ(ReportText(error).view(),
              "\r\nPermission denied in module KLV      at address 1C4A:0420\r\n");
  }
  EXPECT_EQ(runner.commands, (Commands{"RENAME 1.DAT 1.BAK", "SORT <1.BAK >1.DAT"}));
  // The run's end puts the backup back by a path of its own, which this failure does not reach.
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

// What an outside SORT leaves in the list file: only exactly the lines the run wrote, in any
// order, are taken as sorted; anything else is undone and DEL is skipped.
TEST(SortingTest, ASortResultMustHoldExactlyTheLinesWritten) {
  const std::vector<std::string> lines = {"beta", "alpha", "gamma"};
  const std::string original = crlfLines(lines);
  const struct {
    const char* name;
    std::string sorted;
    bool accepted;
  } rows[] = {
      {"sorted", crlfLines({"alpha", "beta", "gamma"}), true},
      {"sorted with LF line ends", "alpha\nbeta\ngamma\n", true},
      {"unsorted but complete", original, true},
      {"same-size garbage", std::string(original.size(), 'x'), false},
      {"one line written over another of the same length", crlfLines({"beta", "beta", "gamma"}),
       false},
      {"a line lost and another doubled", crlfLines({"alpha", "alpha", "gamma"}), false},
      {"a line lost", crlfLines({"alpha", "gamma"}), false},
      {"a line added", crlfLines({"alpha", "beta", "gamma", "gamma"}), false},
      {"the last byte of a line changed", crlfLines({"alpha", "betx", "gamma"}), false},
      {"the first byte of a line changed", crlfLines({"alpha", "xeta", "gamma"}), false},
      {"empty", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SortRun run;
    RecordingRunner runner =
        interpreterWhere(run.builtin, "SORT", [&] { writeFile("1.DAT", row.sorted); });
    writeFile("1.DAT", crlfLines(lines));
    sortNetworkLists(runner, *run.fs, "1", written(lines), kNotSkipped);
    EXPECT_EQ(readFile("1.DAT"), row.accepted ? row.sorted : original);
    EXPECT_FALSE(fileExists("1.BAK"));
    EXPECT_EQ(runner.commands.size(), row.accepted ? 3u : 2u);
  }
}

// A SORT that changes the backup as well: the check compares with the lines the run wrote,
// never with the backup. When neither file holds them, the run ends with its own report rather
// than show a short list as complete; the backup, whatever it holds, is then the list.
TEST(SortingTest, ASortThatAlsoChangesTheBackup) {
  const std::vector<std::string> lines = {"beta", "alpha", "gamma"};
  const struct {
    const char* name;
    std::string list, backup;
    bool ends;  // with "Device I/O error"
    std::string listAfter;
  } rows[] = {
      {"sorted, the backup emptied", crlfLines({"alpha", "beta", "gamma"}), "", false,
       crlfLines({"alpha", "beta", "gamma"})},
      {"both emptied", "", "", true, ""},
      {"both cut to one line", crlfLines({"alpha"}), crlfLines({"beta"}), true,
       crlfLines({"beta"})},
      {"the list short, the backup sorted whole", crlfLines({"alpha"}),
       crlfLines({"alpha", "beta", "gamma"}), false, crlfLines({"alpha", "beta", "gamma"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SortRun run;
    RecordingRunner runner = interpreterWhere(run.builtin, "SORT", [&] {
      writeFile("1.DAT", row.list);
      writeFile("1.BAK", row.backup);
    });
    writeFile("1.DAT", crlfLines(lines));
    if (row.ends) {
      try {
        sortNetworkLists(runner, *run.fs, "1", written(lines), kNotSkipped);
        ADD_FAILURE() << "a short list was taken for the whole";
      } catch (const RunError& error) {
        EXPECT_EQ(ReportText(error).view(),
                  "\r\nDevice I/O error in module KLV      at address 1C4A:0428\r\n");
        EXPECT_EQ(error.cause().text(),
                  "1.DAT after the sort commands: neither it nor 1.BAK holds the lines the run "
                  "wrote");
      }
    } else {
      sortNetworkLists(runner, *run.fs, "1", written(lines), kNotSkipped);
    }
    EXPECT_EQ(readFile("1.DAT"), row.listAfter);
    EXPECT_FALSE(fileExists("1.BAK"));
  }
}

TEST(SortingTest, AnInterpreterWhoseDelDeletesTheListGetsTheBackupBack) {
  SortRun run;
  RecordingRunner runner =
      interpreterWhere(run.builtin, "DEL", [&] { std::filesystem::remove("1.DAT"); });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

// A DEL that fails leaves the backup; the list, which holds the lines the run wrote, stands
// sorted and nothing is put back over it.
TEST(SortingTest, AnInterpreterWhoseDelDoesNothingKeepsTheSortedList) {
  SortRun run;
  RecordingRunner runner = interpreterWhere(run.builtin, "DEL", [] {});
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(runner.commands, (Commands{"RENAME 1.DAT 1.BAK", "SORT <1.BAK >1.DAT", "DEL 1.BAK"}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"a", "b"}));
  EXPECT_EQ(readFile("1.BAK"), crlfLines({"b", "a"}));
}

TEST(SortingTest, AnInterpreterThatDeletesTheBackupKeepsItsResult) {
  SortRun run;
  RecordingRunner runner([&](std::string_view command) {
    run.builtin.run(command);
    if (command.starts_with("SORT")) std::filesystem::remove("1.BAK");
  });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(runner, *run.fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(runner.commands, (Commands{"RENAME 1.DAT 1.BAK", "SORT <1.BAK >1.DAT"}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"a", "b"}));
}

TEST(SortingTest, OwnInterpreterOnAFullDiskKeepsTheList) {
  testing::TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  fs.failWrite["1.DAT"] = ErrorKind::diskFull;
  std::vector<std::string> messages;
  BuiltinInterpreter builtin(fs, [&](std::string_view m) { messages.emplace_back(m); });
  writeFile("1.DAT", crlfLines({"b", "a"}));
  sortNetworkLists(builtin, fs, "1", written({"b", "a"}), kNotSkipped);
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
  EXPECT_EQ(messages, (std::vector<std::string>{"SORT: Disk full"}));
}

TEST(SortingTest, AnInterpreterThatCannotStartEndsTheRun) {
  SortRun run;
  auto interpreter = makeOutsideInterpreter("/nonexistent/COMMAND.COM");
  writeFile("1.DAT", crlfLines({"b", "a"}));
  EXPECT_RUN_ERROR(sortNetworkLists(*interpreter, *run.fs, "1", written({"b", "a"}), kNotSkipped),
                   ErrorKind::illegalFunctionCall, Location::startInterpreter);
  // The run ends, but never with the list left as its backup.
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"b", "a"}));
  EXPECT_FALSE(fileExists("1.BAK"));
}

// The outside interpreter's limit for one command is tested with a short limit in-process
// (the interpreter's tests); a whole run's wait for the real minute is in the slow set
// (tests/slow.sh). This is the minute itself, which the program's runner is made with.
TEST(RunCommandTest, AnOutsideCommandMayTakeOneMinute) {
  EXPECT_EQ(kCommandTimeLimit, std::chrono::minutes(1));
}

TEST(RunCommandTest, CommandLengthLimit) {
  RecordingRunner runner;
  runCommand(runner, std::string(124, 'x'));
  EXPECT_EQ(runner.commands.size(), 1u);
  EXPECT_RUN_ERROR(runCommand(runner, std::string(125, 'x')), ErrorKind::illegalFunctionCall,
                   Location::checkCommand);
  EXPECT_EQ(runner.commands.size(), 1u);
}

}  // namespace
}  // namespace kelvanir
