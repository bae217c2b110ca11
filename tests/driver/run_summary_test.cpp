// The line that a run writes with --summary, and the exit status of --exit-status, end to end
// on the sample board (users 1 SYSOP level 110, 2 JOHN SMITH 10, 3 MARY JONES 20 with second
// name "Mary J", 4 GUEST 5; conference 2 needs level 100, 3 to 7 level 10, 6 and 7 the flag,
// which USERS.SUP denies MARY JONES for 6; networks Local 3 conferences, EchoNet 5, StarNet 3).
// Every line is written by hand; the time is matched by its pattern.
#include "driver/run_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/check_against_run.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;

TEST(RunSummaryTest, TheLocalTimeOfTheMoment) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved != nullptr ? saved : "";
#ifdef _WIN32
  _putenv_s("TZ", "UTC0");
  _tzset();
#else
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
#endif
  EXPECT_STREQ(localTimeText(0).data(), "1970-01-01 00:00:00");
  EXPECT_STREQ(localTimeText(951782400 + 86399).data(), "2000-02-29 23:59:59");
#ifdef _WIN32
  _putenv_s("TZ", previous.c_str());
  _tzset();
#else
  if (saved != nullptr) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
#endif
}

TEST(RunSummaryTest, CountsInTheSingularForOne) {
  const struct {
    std::int64_t count;  // of lists, conferences and pages alike
    const char* line;
  } rows[] = {
      {1,
       "2027-01-03 01:02:03 kelvanir: MARY JONES (record 12, level 20): 1 list, 1 conference, 1 "
       "page"},
      {0,
       "2027-01-03 01:02:03 kelvanir: MARY JONES (record 12, level 20): 0 lists, 0 "
       "conferences, 0 pages"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    RunTotals totals;
    totals.caller = {12, 20};
    totals.callerFacts.recordName = "MARY JONES";
    totals.listCount = row.count;
    totals.entryCount = row.count;
    totals.pageTotal = row.count;
    EXPECT_EQ(normalEndSummary("2027-01-03 01:02:03", totals, OutputCharset::other), row.line);
  }
}

// The whole runs below are the driver's, the same on every platform; they expect the POSIX
// system's words and line ends, and run on POSIX only.
#ifndef _WIN32
constexpr const char* kLineEnd = "\n";
constexpr const char* kNoPath = "No such file or directory";

// The program's lines on standard error, each without its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kLineEnd, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + std::string(kLineEnd).size();
  }
  return lines;
}

// The summary line without its time and the blank after it; the time must have the pattern
// of a local date and time, "YYYY-MM-DD HH:MM:SS".
std::string withoutTime(const std::string& line) {
  const std::string pattern = "dddd-dd-dd dd:dd:dd ";
  bool matches = line.size() > pattern.size();
  for (std::size_t i = 0; matches && i < pattern.size(); ++i) {
    matches = pattern[i] == 'd' ? line[i] >= '0' && line[i] <= '9' : line[i] == pattern[i];
  }
  EXPECT_TRUE(matches) << line;
  return matches ? line.substr(pattern.size()) : line;
}

struct Board {
  testing::TempDir dir;
  fs::path path = dir.path() / "board";
  Board() {
    fs::create_directories(path);
    testing::copySampleBoard(path);
  }
  void lastLogon(const std::string& line) {
    testing::writeFile(path / "BBS/CALLERS.LOG",
                       testing::readFile(path / "BBS/CALLERS.LOG") + line + "\r\n");
  }
};

// What a run on the board without its ScreenDir writes on standard output.
constexpr const char* kReport = "\r\nPath not found in module KLV      at address 1C4A:0510\r\n";

// The check of the board with the arguments of a run, less the options that are only for a
// run; it changes nothing, so the run that follows meets the same board.
testing::ProgramRun checkOf(const Board& board, const std::vector<std::string>& runArguments,
                            const std::map<std::string, std::string>& environment = {}) {
  std::vector<std::string> arguments = {"--check"};
  for (const std::string& argument : runArguments) {
    if (argument != "--summary" && argument != "--exit-status") arguments.push_back(argument);
  }
  return testing::runProgramIn(board.path, arguments, environment);
}

TEST(RunSummaryTest, OneLineForEveryRun) {
  const struct {
    const char* name;
    std::string logon;  // the log's last line, when one is added
    std::vector<std::string> arguments;
    bool screenless;  // ScreenDir names a directory that does not exist
    bool addUser;     // a fifth user, J<9A>RGEN (code page 437 U with diaeresis), level 5
    std::map<std::string, std::string> environment;
    std::string summary;  // without the time and its blank
    std::string cause;    // the line before it, for a report
  } rows[] = {
      {"a good run for the log's last caller",
       "",
       {},
       false,
       false,
       {},
       "kelvanir: MARY JONES (record 3, level 20): 3 lists, 9 conferences, 3 pages",
       ""},
      {"found by the SecondName: the Name is shown",
       "Mary J logged on at 11:00",
       {},
       false,
       false,
       {},
       "kelvanir: MARY JONES (record 3, level 20): 3 lists, 9 conferences, 3 pages",
       ""},
      {"local mode",
       "",
       {"/L"},
       false,
       false,
       {},
       "kelvanir: local mode: SYSOP (record 1, level 110): 3 lists, 11 conferences, 3 pages",
       ""},
      {"a name in no record",
       "NOBODY HERE logged on at 11:00",
       {},
       false,
       false,
       {},
       "kelvanir: nobody (CALLERS.LOG names \"NOBODY HERE\", who is in no record): 3 lists, 5 "
       "conferences, 3 pages",
       ""},
      {"no name",
       " logged on at 11:00",
       {},
       false,
       false,
       {},
       "kelvanir: nobody (CALLERS.LOG names no one): 3 lists, 5 conferences, 3 pages",
       ""},
      {"a name of blanks",
       "    logged on at 11:00",
       {},
       false,
       false,
       {},
       "kelvanir: nobody (CALLERS.LOG names no one): 3 lists, 5 conferences, 3 pages",
       ""},
      {"a name with a byte from 128, not UTF-8",
       "J\x9A"
       "RGEN logged on at 11:00",
       {},
       false,
       true,
       {},
       "kelvanir: J<9A>RGEN (record 5, level 5): 3 lists, 5 conferences, 3 pages",
       ""},
      {"the same name where standard error takes UTF-8: its code page 437 characters",
       "J\x9A"
       "RGEN logged on at 11:00",
       {},
       false,
       true,
       {{"LC_ALL", "C.UTF-8"}},
       "kelvanir: J\xC3\x9CRGEN (record 5, level 5): 3 lists, 5 conferences, 3 pages",
       ""},
      {"a name in no record, with a control byte",
       "A\x1B[2JB logged on at 11:00",
       {},
       false,
       false,
       {},
       "kelvanir: nobody (CALLERS.LOG names \"A<1B>[2JB\", who is in no record): 3 lists, 5 "
       "conferences, 3 pages",
       ""},
      {"a fatal report",
       "",
       {},
       true,
       false,
       {},
       "kelvanir: ended with the report \"Path not found\" at 1C4A:0510",
       std::string("kelvanir: cannot open MISSING\\MSGALL.BBS for writing: ") + kNoPath},
      {"a fatal report in local mode",
       "",
       {"/L"},
       true,
       false,
       {},
       "kelvanir: ended with the report \"Path not found\" at 1C4A:0510",
       std::string("kelvanir: cannot open MISSING\\MSGALL.BBS for writing: ") + kNoPath},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Board board;
    if (!row.logon.empty()) board.lastLogon(row.logon);
    if (row.screenless) testing::replaceConfigurationLine(board.path, 6, "MISSING\\");
    if (row.addUser) {
      testing::writeFile(
          board.path / "BBS/USERS.DAT",
          testing::readFile(board.path / "BBS/USERS.DAT") + testing::UserRecordBuilder()
                                                                .name("J\x9A"
                                                                      "RGEN")
                                                                .security(5)
                                                                .bytes());
    }
    std::vector<std::string> arguments = row.arguments;
    arguments.push_back("--summary");
    const testing::ProgramRun check = checkOf(board, arguments, row.environment);
    const testing::ProgramRun run = testing::runProgramIn(board.path, arguments, row.environment);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, row.screenless ? kReport : "");
    testing::expectCheckForesees(check, run, testing::Foresight::filesDecide);
    const std::vector<std::string> lines = linesOf(run.standardError);
    ASSERT_EQ(lines.size(), row.cause.empty() ? 1u : 2u) << run.standardError;
    if (!row.cause.empty()) {
      EXPECT_EQ(lines[0], row.cause);
    }
    EXPECT_EQ(withoutTime(lines.back()), row.summary);
  }
}

TEST(RunSummaryTest, TheExitStatusOfARun) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool screenless;
    int exitStatus;
  } rows[] = {
      {"a good run", {}, false, 0},
      {"a good run with --exit-status", {"--exit-status"}, false, 0},
      {"a good run in local mode with --exit-status", {"/L", "--exit-status"}, false, 0},
      {"a fatal report", {}, true, 0},
      {"a fatal report with --summary only", {"--summary"}, true, 0},
      {"a fatal report with --exit-status", {"--exit-status"}, true, 2},
      {"a fatal report in local mode with --exit-status", {"--exit-status", "/l"}, true, 2},
      {"both options", {"--summary", "--exit-status"}, true, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Board board;
    if (row.screenless) testing::replaceConfigurationLine(board.path, 6, "MISSING\\");
    const testing::ProgramRun check = checkOf(board, row.arguments);
    const testing::ProgramRun run = testing::runProgramIn(board.path, row.arguments);
    EXPECT_EQ(run.exitStatus, row.exitStatus);
    EXPECT_EQ(run.standardOutput, row.screenless ? kReport : "");
    testing::expectCheckForesees(check, run, testing::Foresight::filesDecide);
  }
}

#endif

}  // namespace
}  // namespace kelvanir
