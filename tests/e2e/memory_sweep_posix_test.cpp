// Memory running out at any moment of a run: a build of the program whose N-th allocation
// fails (or every allocation from the N-th on) is run for every N of a small run. Each run
// ends with status 0 and either completes or writes exactly the memory report, never aborts;
// the host files keep their bytes and no list is left behind as its backup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/notation.h"
#include "support/records.h"
#include "support/run_program.h"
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
      {"KELVAN.CFG", crlfLines({"Memory sweep", "", "", "", "", "", "", "", "1", "", "", "", "", "",
                                "", "EchoNet", "Echo Net", "Local", "Local Areas"})},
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

SweepRun runFailing(const fs::path& dir, const std::string& setting, long n) {
  SweepRun sweep;
  sweep.run = runProgramIn(dir, {}, {{setting, std::to_string(n)}}, kFailingProgram);
  const std::string marker = "allocations: ";
  const auto at = sweep.run.standardError.rfind(marker);
  if (at != std::string::npos) {
    sweep.allocations = std::stol(sweep.run.standardError.substr(at + marker.size()));
    sweep.run.standardError.erase(at);
  }
  return sweep;
}

// One run in a fresh board; checks what holds for every N and returns whether the run
// completed (no report).
bool checkRun(const std::string& setting, long n, bool listsChecked) {
  SCOPED_TRACE(setting + "=" + std::to_string(n));
  TempDir dir;
  const auto board = boardFiles();
  for (const auto& [name, bytes] : board) writeFile(dir.path() / name, bytes);
  const SweepRun sweep = runFailing(dir.path(), setting, n);
  EXPECT_EQ(sweep.run.exitStatus, 0);
  const bool completed = sweep.run.standardOutput.empty();
  if (!completed) {
    EXPECT_EQ(sweep.run.standardOutput, kMemoryReport);
  }
  // The program's own SORT says so when memory runs out while it sorts; the report's cause
  // follows the report; nothing else speaks.
  const std::string sortMessage = "SORT: Out of memory\n";
  std::string messages = sweep.run.standardError;
  for (auto at = messages.find(sortMessage); at != std::string::npos;
       at = messages.find(sortMessage)) {
    messages.erase(at, sortMessage.size());
  }
  EXPECT_EQ(messages, completed ? "" : "kelvanir: memory ran out\n");
  for (const auto& [name, bytes] : board) {
    if (name != "MSGALL.BBS") {
      EXPECT_EQ(readFile(dir.path() / name), bytes) << name;
    }
  }
  if (!listsChecked) return completed;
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
  return completed;
}

TEST(MemorySweepTest, EveryAllocationOfARunMayFail) {
  if (kFailingProgram == nullptr) GTEST_SKIP() << "no build with failing allocations";
  long total = 0;
  {
    TempDir dir;
    for (const auto& [name, bytes] : boardFiles()) writeFile(dir.path() / name, bytes);
    const SweepRun clean = runFailing(dir.path(), "KELVANIR_FAIL_ALLOCATION", 0);
    ASSERT_EQ(clean.run.standardOutput, "");
    ASSERT_GT(clean.allocations, 0);
    EXPECT_EQ(readFile(dir.path() / "MSGALL.BBS"), screenOf(true));
    total = clean.allocations;
  }
  for (long n = 1; n <= total; ++n) {
    checkRun("KELVANIR_FAIL_ALLOCATION", n, true);
    if (::testing::Test::HasFailure()) break;
  }
  // Memory gone for good: the report itself must need none.
  for (long n = 1; n <= total; ++n) {
    checkRun("KELVANIR_FAIL_ALLOCATIONS_FROM", n, false);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace kelvanir::testing
