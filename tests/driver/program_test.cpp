/*
 * Runs the program from its command tail to its end and checks what it leaves behind: panel cells,
 * step sequence, report text, commands and files. The in-process tests call runToEnd on the real
 * file system, with a recording console and command runner in place of the screen and the
 * interpreter. The end-to-end tests start the built program in a run subdirectory and compare its
 * streams. Both kinds rely on TempDir making its directory the current one, so a TempDir must
 * exist before a relative file name is used.
 */
#include "driver/program.h"

#include <gtest/gtest.h>

#include "driver/panel.h"
#include "io/system_platform.h"
#include "support/configuration_builder.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/recording_console.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::ConferenceRecordBuilder;
using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::RecordingConsole;
using testing::writeFile;

// The slash and the letter must be adjacent, but may stand anywhere in the tail and in either
// case: "X/L" and "/LOCAL" count, "/ L" and "L/" do not.
TEST(LocalSwitchTest, SubstringOfTheTailInCapitals) {
  const struct {
    const char* tail;
    bool local;
  } rows[] = {{"/l", true},  {"/L", true},   {"/LOCAL", true}, {"X/L", true}, {"A /l B", true},
              {"-L", false}, {"/ L", false}, {"", false},      {"L/", false}, {"\\L", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tail);
    EXPECT_EQ(hasLocalSwitch(row.tail), row.local);
  }
}

// Networks given as key, title, key, title ...
std::string configuration(const std::vector<std::string>& pairs,
                          const std::string& sortFlag = "0") {
  testing::ConfigurationBuilder builder;
  builder.set(&Settings::sortFlag, sortFlag);
  // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size, and drops a
  // last key that has no title.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) builder.network(pairs[i], pairs[i + 1]);
  return builder.bytes();
}

// The members' order matters: dir comes first, so the directory exists before the rest is built
// and is destroyed last. The runner's callback captures this, so an object must stay where it was
// constructed.
struct InProcessRun {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  RecordingConsole console;
  // For each command: how often the console had been handed over when it ran.
  std::vector<int> handOversAtCommands;
  NoRunLock lock;
  std::vector<std::string> messages;  // the program's own, on standard error
  testing::RecordingRunner commands{
      [this](std::string_view) { handOversAtCommands.push_back(console.handOvers); }};
  void run(std::string_view tail) {
    Platform platform{*fs,      console,
                      commands, OutputCharset::other,
                      lock,     [this](std::string_view line) { messages.emplace_back(line); }};
    // The status is 0 even for a run that ends with a report, so a test of a failure has to look
    // at console.report.
    EXPECT_EQ(runToEnd(platform, tail, RunEnding{}), 0);
  }
};

TEST(PanelTest, BannerAndFinalState) {
  InProcessRun r;
  writeFile("KELVAN.CFG", configuration({"NET", "Net"}));
  writeFile("MCONF.DAT", ConferenceRecordBuilder().name("A").network("NET").bytes());
  r.run("/L");
  const RecordingConsole& c = r.console;
  EXPECT_EQ(c.rowText(1), " Kelvanir v3.0  Brokemoor Software ");
  // The banner's 35 columns fall into two colour fields: " Kelvanir v3.0 " fills columns 1 to 15,
  // the rest 16 to 35.
  for (int column = 1; column <= 15; ++column) {
    EXPECT_EQ(c.cell(1, column).foreground, kBlack);
    EXPECT_EQ(c.cell(1, column).background, 3);  // light cyan shows as cyan
  }
  for (int column = 16; column <= 35; ++column) EXPECT_EQ(c.cell(1, column).background, 7);
  EXPECT_EQ(c.rowText(2), "");
  const char* texts[] = {" Reading MCONF.DAT", " Reading USERS.SUP", " Writing to .DAT file",
                         " Creating display screens"};
  // Step n stands on row n + 2, so row 6 is step 4 and takes texts[3].
  for (int row = 3; row <= 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(c.rowText(row), std::string("\xFE") + texts[row - 3]);
    // The marker in column 1 is light red for the current step, which is still step 4 when the run
    // has ended.
    EXPECT_EQ(c.cell(row, 1).foreground, row == 6 ? kLightRed : kBrightWhite);
    // The marker byte counts as one column, so the text of row 3, 19 bytes with its marker, is
    // checked in columns 2 to 19.
    for (int column = 2; column <= static_cast<int>(c.rowText(row).size()); ++column) {
      EXPECT_EQ(c.cell(row, column).foreground, kYellow);
      EXPECT_EQ(c.cell(row, column).background, kBlack);
    }
  }
  EXPECT_EQ(c.rowText(7), "");
  EXPECT_EQ(c.cursorRow(), 6);
  EXPECT_EQ(c.cursorColumn(), 1);
  EXPECT_EQ(c.foreground(), kBrightWhite);
  EXPECT_EQ(c.report, "");
  EXPECT_EQ(c.defaultsRestored, 1);
}

TEST(PanelTest, StepsOfAThreeConferenceScan) {
  InProcessRun r;
  writeFile("KELVAN.CFG", configuration({"NET", "Net"}));
  writeFile("USERS.SUP", testing::SupplementBuilder(1, 3, 0).access(1, 2, 1).bytes());
  // Each record adds its own steps to the expected sequence: "listed" gives 1, 3; "checked" gives
  // 1, 2, 3, as it also needs the supplement; "other" gives just 1, because its network is not
  // configured and nothing is written for it.
  writeFile("MCONF.DAT",
            testing::joinRecords({
                ConferenceRecordBuilder().name("listed").network("NET").bytes(),
                ConferenceRecordBuilder().name("checked").network("NET").supplementCheck(1).bytes(),
                ConferenceRecordBuilder().name("other").network("OTHER").bytes(),
            }));
  r.run("/L");
  // Banner (nothing current), the scan, step 4, and the finished panel.
  EXPECT_EQ(r.console.currentSteps, (std::vector<int>{0, 1, 3, 1, 2, 3, 1, 4, 4}));
}

// With no MCONF.DAT the scan contributes no steps, which leaves 0, 4, 4 of the sequence above.
// With no networks the screen file is still written, but empty.
TEST(PanelTest, NoConferencesShowsThePanelFirstAtStepFour) {
  InProcessRun r;
  writeFile("KELVAN.CFG", configuration({}));
  r.run("/L");
  EXPECT_EQ(r.console.currentSteps, (std::vector<int>{0, 4, 4}));
  EXPECT_EQ(readFile("MSGALL.BBS"), "");
}

TEST(ProgramTest, FailureReportsAndLeavesTheEarlierScreen) {
  InProcessRun r;
  writeFile("KELVAN.CFG", configuration({"NET", "Net"}));
  writeFile("MSGALL.BBS", "earlier screen");
  writeFile("1.DAT", "earlier list");
  // An empty tail means no local mode, so the log is required. The run must fail before it opens
  // the screen or a list for writing, or the earlier contents would be lost.
  r.run("");  // no CALLERS.LOG
  EXPECT_EQ(r.console.report, "\r\nFile not found in module KLV      at address 1C4A:0210\r\n");
  EXPECT_EQ(readFile("MSGALL.BBS"), "earlier screen");
  EXPECT_EQ(readFile("1.DAT"), "earlier list");
  EXPECT_EQ(r.console.rowText(1), " Kelvanir v3.0  Brokemoor Software ");
  // The banner is already drawn when the log is found missing, the step rows are not.
  EXPECT_EQ(r.console.rowText(3), "");
}

TEST(ProgramTest, SortCommandsGoToTheChosenInterpreter) {
  InProcessRun r;
  // Sort flag "1" leads to one RENAME per network, numbered in configuration order.
  writeFile("KELVAN.CFG", configuration({"A", "a", "B", "b"}, "1"));
  r.run("/L");
  EXPECT_EQ(r.commands.commands,
            (std::vector<std::string>{"RENAME 1.DAT 1.BAK", "RENAME 2.DAT 2.BAK"}));
  // The console is handed over before every command, so its output appears below the panel.
  EXPECT_EQ(r.handOversAtCommands, (std::vector<int>{1, 2}));
}

TEST(ProgramTest, ChoiceOfInterpreter) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  std::vector<std::string> messages;
  // Without COMSPEC (and no COMMAND.COM in the root) the program's own interpreter runs.
  if (!fs->fileSize("\\COMMAND.COM")) {
    auto own = chooseCommandRunner(*fs, std::nullopt,
                                   [&](std::string_view m) { messages.emplace_back(m); });
    own->run("DIR");
    EXPECT_EQ(messages, (std::vector<std::string>{"Bad command or file name"}));
  }
  // A given interpreter is accepted without a check that it exists; the failure comes from run,
  // not from the choice.
  auto outside = chooseCommandRunner(*fs, std::string("/nonexistent/shell"), nullptr);
#ifdef _WIN32
  EXPECT_THROW(outside->run("DEL X"), RunError);
#else
  EXPECT_RUN_ERROR_CAUSE(
      outside->run("DEL X"), ErrorKind::illegalFunctionCall, Location::startInterpreter,
      "cannot start the command interpreter /nonexistent/shell: No such file or directory");
#endif
}

// The built program, run as a sysop would with its output redirected.
TEST(ProgramEndToEndTest, MissingConfigurationReport) {
  testing::TempDir dir;
  // No file is written into run here, so the directory has to be made explicitly.
  std::filesystem::create_directory("run");
  const auto run = testing::runProgramIn(dir.path() / "run", {});
  EXPECT_EQ(run.exitStatus, 0);
  // Redirected output holds the report alone, without the banner, and with CR LF on either
  // platform. The address tells the failing step: 0110 for opening the configuration, 0118 for
  // reading it, 0210 for the log.
  EXPECT_EQ(run.standardOutput, "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
#ifdef _WIN32
  EXPECT_EQ(run.standardError,
            "kelvanir: cannot open KELVAN.CFG for reading: The system cannot find the file "
            "specified\r\n");
#else
  EXPECT_EQ(run.standardError,
            "kelvanir: cannot open KELVAN.CFG for reading: No such file or directory\n");
#endif
}

TEST(ProgramEndToEndTest, ShortConfigurationLeavesEverythingUntouched) {
  testing::TempDir dir;
  // Fourteen lines are too few, so reading ends in the middle of the settings. USERS.DAT must stay
  // absent, since a run that got as far as opening it would create it.
  writeFile("run/KELVAN.CFG",
            crlfLines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
  writeFile("run/MSGALL.BBS", "earlier screen");
  const auto run = testing::runProgramIn(dir.path() / "run", {"/L"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "\r\nInput past end of file in module KLV      at address 1C4A:0118\r\n");
  EXPECT_EQ(readFile("run/MSGALL.BBS"), "earlier screen");
  EXPECT_FALSE(fileExists("run/USERS.DAT"));
}

TEST(ProgramEndToEndTest, ArgumentsAreJoinedIntoTheCommandTail) {
  testing::TempDir dir;
  writeFile("run/KELVAN.CFG", configuration({}));
  // "/" and "L" as two arguments make "/ L": no local mode, so the missing log is reported.
  const auto run = testing::runProgramIn(dir.path() / "run", {"/", "L"});
  EXPECT_EQ(run.standardOutput, "\r\nFile not found in module KLV      at address 1C4A:0210\r\n");
  // These arguments join to "x /l", which contains the switch, so the log that is still missing no
  // longer matters.
  const auto local = testing::runProgramIn(dir.path() / "run", {"x", "/l"});
  EXPECT_EQ(local.standardOutput, "");
  EXPECT_EQ(readFile("run/MSGALL.BBS"), "");
}

}  // namespace
}  // namespace kelvanir
