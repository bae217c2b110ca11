// Memory running out at any moment of a run: a build of the program whose N-th allocation
// fails (or every allocation from the N-th on) is run for every N of a small run, and the
// program itself under every limit of its address space (ulimit -v) from the smallest at which
// it reaches main. Each run ends with status 0 and either completes or writes exactly the
// memory report, never aborts; the host files keep their bytes and no list is left behind as
// its backup. A check under the same shortage gives its whole report or says in one line that
// it cannot, with status 3: never a verdict it did not reach, never an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "support/check_against_run.h"
#include "support/configuration_builder.h"
#include "support/notation.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/run_program_posix.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

// The build of the program with failing allocations; the sanitizer build has none.
#ifdef KELVANIR_FAILING_NEW_BINARY
constexpr const char* kFailingProgram = KELVANIR_FAILING_NEW_BINARY;
#else
constexpr const char* kFailingProgram = nullptr;
#endif

const std::string kMemoryReport =
    "\r\nOut of string space in module KLV      at address 1C4A:0F10\r\n";

// Two networks, sorted by the program's own SORT; MARY JONES (level 20) passes the supplement
// test of "Chatter".
std::map<std::string, std::string> boardFiles() {
  return {
      {"KELVAN.CFG", ConfigurationBuilder()
                         .set(&Settings::ignoredLine1, "Memory sweep")
                         .set(&Settings::sortFlag, "1")
                         .network("EchoNet", "Echo Net")
                         .network("Local", "Local Areas")
                         .bytes()},
      {"USERS.DAT", UserRecordBuilder().name("MARY JONES").security(20).bytes()},
      {"CALLERS.LOG", crlfLines({"MARY JONES logged on at 10:45"})},
      {"MCONF.DAT",
       joinRecords({ConferenceRecordBuilder().name("Trading").network("ECHONET").bytes(),
                    ConferenceRecordBuilder().name("Sysops").local().bytes(),
                    ConferenceRecordBuilder()
                        .name("Chatter")
                        .network("ECHONET")
                        .alias(1)
                        .supplementCheck(1)
                        .bytes()})},
      {"FAREA.DAT", ""},
      {"USERS.SUP", SupplementBuilder(1, 3, 0).access(1, 3, 1).bytes()},
      {"MSGALL.BBS", "an earlier screen\r\n"},
  };
}

void writeBoard(const fs::path& dir) {
  for (const auto& [name, bytes] : boardFiles()) writeFile(dir / name, bytes);
}

// A run's standard error without the lines in which the program's own SORT says that memory
// ran out while it sorted.
std::string withoutSortMessages(std::string messages) {
  const std::string sortMessage = "SORT: Out of memory\n";
  for (auto at = messages.find(sortMessage); at != std::string::npos;
       at = messages.find(sortMessage)) {
    messages.erase(at, sortMessage.size());
  }
  return messages;
}

// The lists as written (conference order) and as sorted.
const std::string kEchoWritten = decodeNotation("Trading{26}0001{7}\nChatter{26}0003<ALIAS>");
const std::string kEchoSorted = decodeNotation("Chatter{26}0003<ALIAS>\nTrading{26}0001{7}");
const std::string kLocal = decodeNotation("Sysops{27}0002{7}");

// The screen, with the Echo Net list sorted or as written (when the own SORT ran out of
// memory and the list was kept).
std::string screenOf(bool sorted) {
  return decodeNotation(std::string("\n"
                                    "{1}{=78}\n"
                                    "{36}Echo Net\n"
                                    "{1}{=78}\n") +
                        (sorted ? "{1}0003{1}Chatter <ALIAS>{18}{|}{1}0001{1}Trading{26}\n"
                                : "{1}0001{1}Trading{26}{|}{1}0003{1}Chatter <ALIAS>\n") +
                        "{1}{=78}\n"
                        "{34}Page 1 of 2\n"
                        "{1}{=78}\n"
                        "\n"
                        "\n"
                        "{1}{=78}\n"
                        "{34}Local Areas\n"
                        "{1}{=78}\n"
                        "{1}0002{1}Sysops{27}{|}{38}\n"
                        "{1}{=78}\n"
                        "{34}Page 2 of 2\n"
                        "{1}{=78}\n"
                        "\n");
}

bool isPrefixOf(const std::string& part, const std::string& whole) {
  return whole.compare(0, part.size(), part) == 0 && part.size() <= whole.size();
}

struct SweepRun {
  ProgramRun run;
  long allocations = -1;  // as the program counted them, -1 when it did not say
};

SweepRun runFailing(const fs::path& dir, const std::string& setting, long n,
                    const std::vector<std::string>& arguments = {}) {
  SweepRun sweep;
  sweep.run = runProgramIn(dir, arguments, {{setting, std::to_string(n)}}, kFailingProgram);
  const std::string marker = "allocations: ";
  const auto at = sweep.run.standardError.rfind(marker);
  if (at != std::string::npos) {
    sweep.allocations = std::stol(sweep.run.standardError.substr(at + marker.size()));
    sweep.run.standardError.erase(at);
  }
  return sweep;
}

// The program under a limit of `kib` KiB of address space, in `dir`.
ProgramRun runUnderLimit(const fs::path& dir, rlim_t kib, const char* argument = nullptr) {
  std::vector<std::string> arguments;
  if (argument != nullptr) arguments.emplace_back(argument);
  return runForkedIn(dir, arguments, {}, programPath(), [kib] {
    const rlimit limit{kib * 1024, kib * 1024};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
  });
}

// The check's verdict on the board, from a copy of its own: memory is what only a run meets,
// so a run that reports it must be one that the check says may end so, and a run that
// completes one that the check says completes. The board is the same for every run of a
// sweep, so the check runs once.
const ProgramRun& checkOfTheBoard() {
  static const ProgramRun check = [] {
    TempDir dir;
    writeBoard(dir.path());
    const Snapshot before = snapshot(dir.path());
    ProgramRun run = runProgramIn(dir.path(), {"--check"});
    EXPECT_EQ(snapshot(dir.path()), before) << "the check changed the board";
    return run;
  }();
  return check;
}

// The status of a program that the loader could not start, short of memory, before main.
constexpr int kNotStarted = 127;

enum class Outcome { notStarted, reported, completed };

// One run in a fresh board; checks what holds for every run and tells how it ended.
// `mayNotStart`: a run that never reached main (too little memory for the loader) is allowed,
// and must have touched nothing.
Outcome checkRun(const std::string& label, const std::function<ProgramRun(const fs::path&)>& runIn,
                 bool mayNotStart) {
  SCOPED_TRACE(label);
  TempDir dir;
  const auto board = boardFiles();
  for (const auto& [name, bytes] : board) writeFile(dir.path() / name, bytes);
  const ProgramRun run = runIn(dir.path());
  if (mayNotStart && run.exitStatus == kNotStarted && run.standardOutput.empty()) {
    EXPECT_EQ(readFile(dir.path() / "MSGALL.BBS"), "an earlier screen\r\n");
    EXPECT_FALSE(fileExists(dir.path() / "1.DAT"));
    return Outcome::notStarted;
  }
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  expectCheckForesees(checkOfTheBoard(), run, Foresight::onlyTheRunKnows);
  const bool completed = run.standardOutput.empty();
  if (!completed) {
    EXPECT_EQ(run.standardOutput, kMemoryReport);
  }
  // The program's own SORT says so when memory runs out while it sorts; the report's cause
  // follows the report; nothing else speaks.
  EXPECT_EQ(withoutSortMessages(run.standardError), completed ? "" : "kelvanir: memory ran out\n");
  for (const auto& [name, bytes] : board) {
    if (name != "MSGALL.BBS") {
      EXPECT_EQ(readFile(dir.path() / name), bytes) << name;
    }
  }
  EXPECT_FALSE(fileExists(dir.path() / "1.BAK"));
  EXPECT_FALSE(fileExists(dir.path() / "2.BAK"));
  const std::string echo = fileExists(dir.path() / "1.DAT") ? readFile(dir.path() / "1.DAT") : "";
  const std::string local = fileExists(dir.path() / "2.DAT") ? readFile(dir.path() / "2.DAT") : "";
  const std::string screen = readFile(dir.path() / "MSGALL.BBS");
  if (completed) {
    // Sorted, or kept as written when the own SORT ran out of memory.
    EXPECT_TRUE(echo == kEchoSorted || echo == kEchoWritten) << echo;
    EXPECT_EQ(local, kLocal);
    EXPECT_EQ(screen, screenOf(echo == kEchoSorted));
  } else {
    // Complete, or cut where the scan stopped; the screen as before, or cut where it stopped.
    EXPECT_TRUE(echo == kEchoSorted || isPrefixOf(echo, kEchoWritten)) << echo;
    EXPECT_TRUE(isPrefixOf(local, kLocal)) << local;
    EXPECT_TRUE(screen == "an earlier screen\r\n" || isPrefixOf(screen, screenOf(true)) ||
                isPrefixOf(screen, screenOf(false)))
        << screen;
  }
  return completed ? Outcome::completed : Outcome::reported;
}

// A run of the build with failing allocations.
Outcome checkFailing(const std::string& setting, long n) {
  return checkRun(
      setting + "=" + std::to_string(n),
      [&](const fs::path& dir) { return runFailing(dir, setting, n).run; }, false);
}

TEST(MemorySweepTest, EveryAllocationOfARunMayFail) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "no build with failing allocations";
  long total = 0;
  {
    TempDir dir;
    writeBoard(dir.path());
    const SweepRun clean = runFailing(dir.path(), "KELVANIR_FAIL_ALLOCATION", 0);
    ASSERT_EQ(clean.run.standardOutput, "");
    ASSERT_GT(clean.allocations, 0);
    EXPECT_EQ(readFile(dir.path() / "MSGALL.BBS"), screenOf(true));
    total = clean.allocations;
  }
  for (long n = 1; n <= total; ++n) {
    checkFailing("KELVANIR_FAIL_ALLOCATION", n);
    if (::testing::Test::HasFailure()) break;
  }
  // Memory gone for good: the report itself must need none.
  for (long n = 1; n <= total; ++n) {
    checkFailing("KELVANIR_FAIL_ALLOCATIONS_FROM", n);
    if (::testing::Test::HasFailure()) break;
  }
}

// With memory gone for good from any allocation on, a run asked for its exit status and its
// summary still ends as asked: status 2 and the summary line after the report's cause, or a
// complete run's 0 and its line; the summary composes without allocating.
TEST(MemorySweepTest, TheSummaryAndTheStatusOfARunWithoutMemory) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "no build with failing allocations";
  long total = 0;
  {
    TempDir dir;
    writeBoard(dir.path());
    total = runFailing(dir.path(), "KELVANIR_FAIL_ALLOCATION", 0).allocations;
    ASSERT_GT(total, 0);
  }
  const std::string ended =
      "kelvanir: ended with the report \"Out of string space\" at 1C4A:0F10\n";
  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    writeBoard(dir.path());
    const ProgramRun run =
        runFailing(dir.path(), "KELVANIR_FAIL_ALLOCATIONS_FROM", n, {"--exit-status", "--summary"})
            .run;
    expectCheckForesees(checkOfTheBoard(), run, Foresight::onlyTheRunKnows);
    const std::string messages = withoutSortMessages(run.standardError);
    if (run.standardOutput.empty()) {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_TRUE(messages.size() > 20 && messages.find(" kelvanir: ") == 19) << messages;
    } else {
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_EQ(run.standardOutput, kMemoryReport);
      const std::string cause = "kelvanir: memory ran out\n";
      ASSERT_EQ(messages.size(), cause.size() + 20 + ended.size()) << messages;
      EXPECT_EQ(messages.substr(0, cause.size()), cause);
      EXPECT_EQ(messages.substr(cause.size() + 20), ended) << messages;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// The real program under every limit of its address space, in steps of a page, from the
// smallest at which it reaches main to well past the smallest at which it completes. The
// sanitizer build reserves far more address space than any such limit and has no sweep.
TEST(MemorySweepTest, EveryLimitOfTheAddressSpace) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "a sanitizer build: no limit of address space";
  // `--version` answers from main, with the version or, short of memory, the memory report:
  // either is the sign that main was reached. How the loader fails below that (its status,
  // or a signal in a build without optimisation) is the loader's own.
  const auto reachesMain = [](rlim_t kib) {
    TempDir dir;
    const ProgramRun run = runUnderLimit(dir.path(), kib, "--version");
    return run.exitStatus == 0 &&
           (run.standardOutput == std::string("Kelvanir ") + KELVANIR_VERSION + "\n" ||
            run.standardOutput == kMemoryReport);
  };
  // The loader's need only grows with the limit's lack: the smallest limit that starts it is
  // found by halving, between one that cannot (1 MiB) and one that surely can (1 GiB).
  rlim_t low = 1024;
  rlim_t high = 1024 * 1024;
  ASSERT_FALSE(reachesMain(low));
  ASSERT_TRUE(reachesMain(high));
  while (high - low > 4) {
    const rlim_t middle = low + (high - low) / 2;
    (reachesMain(middle) ? high : low) = middle;
  }
  int completed = 0;
  for (rlim_t kib = low; kib <= high + 2048; kib += 4) {
    const Outcome outcome = checkRun(
        "ulimit -v " + std::to_string(kib),
        [&](const fs::path& dir) { return runUnderLimit(dir, kib); }, true);
    if (outcome == Outcome::completed) ++completed;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(completed, 0) << "no limit up to " << high + 2048 << " KiB let the run complete";
}

const std::string kCheckOutOfMemory =
    "kelvanir: the check cannot finish its report: memory ran out\n";

// A check of the sample board; `setting` of the build with failing allocations, when given.
SweepRun checkWithFailing(const std::string& setting, long n) {
  TempDir dir;
  copySampleBoard(dir.path());
  const Snapshot before = snapshot(dir.path());
  SweepRun sweep = runFailing(dir.path(), setting, n, {"--check"});
  EXPECT_EQ(snapshot(dir.path()), before) << "the check changed the board";
  return sweep;
}

TEST(MemorySweepTest, EveryAllocationOfACheckMayFail) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "no build with failing allocations";
  const SweepRun clean = checkWithFailing("KELVANIR_FAIL_ALLOCATION", 0);
  ASSERT_EQ(clean.run.exitStatus, 0) << clean.run.standardOutput << clean.run.standardError;
  ASSERT_EQ(clean.run.standardError, "");
  ASSERT_GT(clean.allocations, 0);
  for (const char* setting : {"KELVANIR_FAIL_ALLOCATION", "KELVANIR_FAIL_ALLOCATIONS_FROM"}) {
    for (long n = 1; n <= clean.allocations; ++n) {
      SCOPED_TRACE(std::string(setting) + "=" + std::to_string(n));
      const SweepRun sweep = checkWithFailing(setting, n);
      EXPECT_EQ(sweep.run.exitStatus, 3);
      EXPECT_EQ(sweep.run.standardOutput, "");
      EXPECT_EQ(sweep.run.standardError, kCheckOutOfMemory);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Under a limit of its address space, the check either gives the report it gives without one
// or says that it cannot.
TEST(MemorySweepTest, EveryLimitOfTheAddressSpaceOfACheck) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "a sanitizer build: no limit of address space";
  TempDir dir;
  copySampleBoard(dir.path());
  const ProgramRun free = runProgramIn(dir.path(), {"--check"});
  ASSERT_EQ(free.standardError, "");
  int finished = 0;
  int cannot = 0;
  for (rlim_t kib = 4096; kib <= 16384; kib += 16) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const ProgramRun run = runUnderLimit(dir.path(), kib, "--check");
    if (run.exitStatus == kNotStarted && run.standardOutput.empty()) continue;  // no loader
    if (run.exitStatus == 3) {
      ++cannot;
      EXPECT_EQ(run.standardOutput, "");
      EXPECT_EQ(run.standardError, kCheckOutOfMemory);
    } else {
      ++finished;
      EXPECT_EQ(run.exitStatus, free.exitStatus);
      EXPECT_EQ(run.standardOutput, free.standardOutput);
      EXPECT_EQ(run.standardError, "");
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(cannot, 0);
}

}  // namespace
}  // namespace kelvanir::testing
