// The check over the file system that can be told to fail a given operation: on the sample
// board, each failure injected into a run is one that the check, told the same, predicts, with
// the same report; a failure that no disk tells before (of a write) is named as one that cannot
// be known before a run.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "check/configuration_check.h"
#include "driver/program.h"
#include "io/system_platform.h"
#include "support/check_against_run.h"
#include "support/fakes.h"
#include "support/recording_console.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

struct Injection {
  const char* name;
  std::map<std::string, ErrorKind, std::less<>> failOpen;
  std::map<std::string, std::uint64_t, std::less<>> failReadFrom;
  std::map<std::string, ErrorKind, std::less<>> failWrite;
  ErrorKind failStart = ErrorKind::none;
  std::map<std::string, ErrorKind, std::less<>> failLength = {};
};

void tell(FailingFileSystem& fake, RecordingRunner& runner, const Injection& row) {
  fake.failOpen = row.failOpen;
  fake.failReadFrom = row.failReadFrom;
  fake.failWrite = row.failWrite;
  fake.failLength = row.failLength;
  runner.startFailure.failure = Failure(row.failStart);
}

// The check's report, and then the fatal report of a run (empty after a normal end), each over
// the sample board told to fail the same way.
std::pair<CheckResult, std::string> checkThenRun(const Injection& row) {
  TempDir dir;
  copySampleBoard(dir.path());
  auto real = makeSystemFileSystem();
  FailingFileSystem checked(*real);
  RecordingRunner checkRunner;
  tell(checked, checkRunner, row);
  NoRunLock checkLock;
  CheckResult check =
      checkConfiguration(checked, checkRunner, std::nullopt, CheckRequest{}, checkLock);

  auto realForRun = makeSystemFileSystem();
  FailingFileSystem run(*realForRun);
  RecordingRunner runRunner;
  tell(run, runRunner, row);
  RecordingConsole console;
  NoRunLock lock;
  Platform platform{run, console, runRunner, OutputCharset::other, lock, [](std::string_view) {}};
  runToEnd(platform, "", RunEnding{});
  return {check, fatalReportOf(console.report)};
}

TEST(InjectedFailuresTest, EachFailureIsPredicted) {
  const Injection rows[] = {
      {"KELVAN.CFG cannot be opened", {{"KELVAN.CFG", ErrorKind::diskNotReady}}, {}, {}},
      {"USERS.DAT cannot be opened", {{"BBS\\USERS.DAT", ErrorKind::permissionDenied}}, {}, {}},
      {"CALLERS.LOG cannot be opened",
       {{"BBS\\CALLERS.LOG", ErrorKind::pathFileAccessError}},
       {},
       {}},
      {"FAREA.DAT cannot be opened", {{"BBS\\DATA\\FAREA.DAT", ErrorKind::deviceIoError}}, {}, {}},
      {"MCONF.DAT cannot be opened", {{"BBS\\DATA\\MCONF.DAT", ErrorKind::diskMediaError}}, {}, {}},
      {"USERS.SUP cannot be opened",
       {{"BBS\\DATA\\USERS.SUP", ErrorKind::pathFileAccessError}},
       {},
       {}},
      {"a list file cannot be created", {{"2.DAT", ErrorKind::tooManyFiles}}, {}, {}},
      {"MSGALL.BBS cannot be created", {{"BBS\\MSGALL.BBS", ErrorKind::permissionDenied}}, {}, {}},
      {"KELVAN.CFG cannot be read", {}, {{"KELVAN.CFG", 0}}, {}},
      {"CALLERS.LOG cannot be read past its first line", {}, {{"BBS\\CALLERS.LOG", 40}}, {}},
      {"USERS.DAT cannot be read", {}, {{"BBS\\USERS.DAT", 300}}, {}},
      {"MCONF.DAT cannot be read", {}, {{"BBS\\DATA\\MCONF.DAT", 0}}, {}},
      {"USERS.SUP cannot be read", {}, {{"BBS\\DATA\\USERS.SUP", 300}}, {}},
      {"the length of USERS.DAT cannot be had",
       {},
       {},
       {},
       ErrorKind::none,
       {{"BBS\\USERS.DAT", ErrorKind::deviceIoError}}},
      {"the length of MCONF.DAT cannot be had",
       {},
       {},
       {},
       ErrorKind::none,
       {{"BBS\\DATA\\MCONF.DAT", ErrorKind::diskNotReady}}},
  };
  for (const Injection& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [check, report] = checkThenRun(row);
    ASSERT_FALSE(report.empty()) << "the run did not fail";
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(lastLineOf(check.report), "A run ends with the report: " + report) << check.report;
  }
}

TEST(InjectedFailuresTest, AnInterpreterThatCannotStartIsPredicted) {
  const auto [check, report] =
      checkThenRun({"the interpreter cannot start", {}, {}, {}, ErrorKind::outOfMemory});
  EXPECT_EQ(report, "Out of memory in module KLV      at address 1C4A:0418");
  EXPECT_EQ(check.exitStatus, 2);
  EXPECT_EQ(lastLineOf(check.report), "A run ends with the report: " + report) << check.report;
}

// No disk tells before a write that it fails: the check names the file as one whose writing
// cannot be known before a run, and predicts no other end.
TEST(InjectedFailuresTest, AFailingWriteCannotBeKnownBefore) {
  const auto [check, report] =
      checkThenRun({"writes to 1.DAT fail", {}, {}, {{"1.DAT", ErrorKind::diskFull}}});
  EXPECT_EQ(report, "Disk full in module KLV      at address 1C4A:0350");
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_NE(check.report.find("\n  1.DAT: told to fail its reads or writes\n"), std::string::npos)
      << check.report;
  EXPECT_EQ(lastLineOf(check.report),
            "A run writes 3 list files and a display screen of 3 pages for MARY JONES, unless "
            "what cannot be known before a run ends it first.");
}

}  // namespace
}  // namespace kelvanir::testing
