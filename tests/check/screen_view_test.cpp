// The display screen that the check shows (--show), end to end: byte for byte the MSGALL.BBS
// of a real run on an identical copy of the board, converted by iconv where the locale uses
// UTF-8 and left as it is in the C locale, and nothing written by the check. The text before
// the screen has the platform's line ends and directory separator; the screen has its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KELVANIR_SOURCE_DIR;
const std::map<std::string, std::string> kUtf8 = {{"LC_ALL", "C.UTF-8"}};

// `text` as the program writes the text of an option: with CR LF and "\" on Windows.
std::string native(std::string text) {
#ifdef _WIN32
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c == '/' ? '\\' : c;
  }
  return out;
#else
  return text;
#endif
}

const std::string kHeading =
    native("\nThe display screen BBS/MSGALL.BBS as a run writes it (3 pages):\n");

struct Board {
  TempDir dir;
  explicit Board(const std::function<void(const fs::path&)>& change = nullptr) {
    copySampleBoard(dir.path());
    if (change) change(dir.path());
  }
};

// The sample board with its KELVAN.CFG line `number` (from 1) replaced by `text`.
std::function<void(const fs::path&)> withLine(std::size_t number, std::string text) {
  return [number, text](const fs::path& dir) { replaceConfigurationLine(dir, number, text); };
}

// MSGALL.BBS of a real run for `caller` (the log's last caller when empty): the run is made
// on a copy whose log has `caller` logged on last.
Bytes screenOfRealRun(const std::string& caller,
                      const std::function<void(const fs::path&)>& change = nullptr) {
  Board board(change);
  if (!caller.empty()) {
    const fs::path log = board.dir.path() / "BBS/CALLERS.LOG";
    writeFile(log, readFile(log) + caller + " logged on at 11:00 on node 1\r\n");
  }
  const ProgramRun run = runProgramIn(board.dir.path(), {});
  EXPECT_EQ(run.standardOutput, "");
  return readFile(board.dir.path() / "BBS/MSGALL.BBS");
}

#ifndef _WIN32
const fs::path kIconv = "/usr/bin/iconv";

Bytes inUtf8(const Bytes& screen) {
  TempDir dir;
  writeFile(dir.path() / "MSGALL.BBS", screen);
  const ProgramRun run =
      runProgramIn(dir.path(), {"-f", "CP437", "-t", "UTF-8", "MSGALL.BBS"}, {}, kIconv);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return run.standardOutput;
}
#endif

struct Shown {
  ProgramRun check;  // with --show
  Bytes report;      // of the same check without --show
  bool unchanged = false;
};

Shown checkAndShow(std::vector<std::string> arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::function<void(const fs::path&)>& change = nullptr) {
  Board board(change);
  const Snapshot before = snapshot(board.dir.path());
  Shown shown;
  shown.report = runProgramIn(board.dir.path(), arguments, environment).standardOutput;
  arguments.push_back("--show");
  shown.check = runProgramIn(board.dir.path(), arguments, environment);
  shown.unchanged = snapshot(board.dir.path()) == before;
  return shown;
}

TEST(ScreenViewTest, TheScreenOfARunForEachCaller) {
  for (const std::string caller : {"", "SYSOP", "JOHN SMITH", "MARY JONES", "GUEST"}) {
    SCOPED_TRACE(caller);
    const Bytes screen = screenOfRealRun(caller);
    ASSERT_NE(screen, "");
    std::vector<std::string> arguments = {"--check"};
    if (!caller.empty()) arguments.push_back("--user=" + caller);
    std::vector<std::pair<std::map<std::string, std::string>, Bytes>> locales = {{{}, screen}};
#ifndef _WIN32
    ASSERT_TRUE(fs::exists(kIconv));
    const Bytes utf8 = inUtf8(screen);
    ASSERT_NE(utf8, screen);
    locales.emplace_back(kUtf8, utf8);
#endif
    for (const auto& [environment, expected] : locales) {
      SCOPED_TRACE(environment.empty() ? "C" : "C.UTF-8");
      const Shown shown = checkAndShow(arguments, environment);
      EXPECT_EQ(shown.check.exitStatus, 0);
      EXPECT_EQ(shown.check.standardError, "");
      EXPECT_TRUE(shown.unchanged);
      EXPECT_EQ(shown.check.standardOutput, shown.report + kHeading + expected);
    }
  }
}

// Not sorted, the screen is the dry run's own; sorted by an outside interpreter, it is shown
// in the order of the program's own SORT, and the check says so; a list whose sort a run
// skips is shown unsorted, as that run writes the screen.
TEST(ScreenViewTest, SortedOrNotAndByWhom) {
  const Bytes unsorted = screenOfRealRun("", withLine(9, "0"));
  const Bytes sorted = screenOfRealRun("");
  ASSERT_NE(unsorted, sorted);
#ifndef _WIN32
  const auto staleBackupIsList1 = [](const fs::path& dir) {
    writeFile(dir / "1.BAK", "STALE\r\n");
    fs::create_symlink("1.BAK", dir / "1.DAT");
  };
  const Bytes backupIsList1 = screenOfRealRun("", staleBackupIsList1);
  ASSERT_NE(backupIsList1, sorted);
  ASSERT_NE(backupIsList1, unsorted);
#endif
  const std::string interpreter = (kSource / "tests/golden/_helpers/fake_interpreter.sh").string();
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
    std::map<std::string, std::string> environment;
    std::string heading;
    Bytes screen;
    int exitStatus;  // 1: what an outside interpreter does cannot be known before a run
  } rows[] = {
      {"SortFlag 0", withLine(9, "0"), {}, kHeading, unsorted, 0},
      {"SortFlag 1, the program's own SORT", nullptr, {}, kHeading, sorted, 0},
#ifndef _WIN32
      // The list is written through the link into 1.BAK, which a run therefore neither removes
      // nor sorts: network 1 stays in conference number order, the others are sorted.
      {"SortFlag 1, 1.DAT a link to a stale 1.BAK",
       staleBackupIsList1,
       {},
       kHeading,
       backupIsList1,
       1},
      {"SortFlag 1, COMSPEC",
       nullptr,
       {{"COMSPEC", interpreter}},
       "\nThe display screen BBS/MSGALL.BBS as a run writes it (3 pages), its lists in the order "
       "of the program's own SORT; a run sorts them with \"" +
           interpreter + "\", whose order may differ:\n",
       sorted,
       1},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Shown shown = checkAndShow({"--check"}, row.environment, row.change);
    EXPECT_EQ(shown.check.exitStatus, row.exitStatus);
    EXPECT_TRUE(shown.unchanged);
    EXPECT_EQ(shown.check.standardOutput, shown.report + row.heading + row.screen);
  }
}

// A run that ends before the screen is written has none to show, not even the pages written
// before a failure in the screen itself.
TEST(ScreenViewTest, NoScreenWhereARunFails) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } rows[] = {
      {"no KELVAN.CFG", [](const fs::path& dir) { fs::remove(dir / "KELVAN.CFG"); }},
      {"Title 2 of 82 characters, after the first page", withLine(19, std::string(82, 'T'))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Shown shown = checkAndShow({"--check", "--user=GUEST"}, kUtf8, row.change);
    EXPECT_EQ(shown.check.exitStatus, 2);
    EXPECT_TRUE(shown.unchanged);
    EXPECT_EQ(shown.check.standardOutput,
              shown.report +
                  native("\nNo display screen to show: a run ends before it has written one.\n"));
  }
}

}  // namespace
}  // namespace kelvanir::testing
