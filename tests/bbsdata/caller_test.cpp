/*
 * Exercises how the caller of a run is found: a name is taken from the last logon in CALLERS.LOG,
 * then looked up in the records of USERS.DAT, which yields a record number and a security level.
 * Most tests write both files into a fresh temporary directory, call the lookup through a real or
 * a failing file system, and compare its answer with a table row. Local mode bypasses the log and
 * takes record 1. The final test runs the whole program on the sample board, so that the caller is
 * judged by the conference lists and the screen the run writes. Paths are relative in all but that
 * test, so a TempDir must be alive before a file is written or the lookup is called.
 */
#include "bbsdata/caller.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/notation.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::joinRecords;
using testing::UserRecordBuilder;
using testing::writeFile;

Settings boardSettings() {
  Settings settings;
  settings.userDir = "BBS\\";
  settings.logDir = "LOGS\\";
  return settings;
}

// The two values by which a row tells which record was chosen. Record numbers count from 1, so {0,
// 0} means that nobody was identified. The defaulted comparison is what EXPECT_EQ uses.
struct Identified {
  std::int64_t recordNumber;
  std::int16_t security;
  bool operator==(const Identified&) const = default;
};

// Runs one lookup on a board holding just these two files. The directory lasts for one call, so no
// row sees another's files. The user file is read back afterwards because a lookup must leave it
// byte for byte as it was, also when it is empty or ends in a partial record.
Identified identify(const std::string& users, const std::string& log, bool localMode = false) {
  testing::TempDir dir;
  writeFile("BBS/USERS.DAT", users);
  writeFile("LOGS/CALLERS.LOG", log);
  auto fs = makeSystemFileSystem();
  CallerFacts facts;
  const Caller caller = identifyCaller(*fs, boardSettings(), localMode, facts);
  EXPECT_EQ(testing::readFile("BBS/USERS.DAT"), users);
  return {caller.recordNumber, caller.security};
}

// The name is what stands before the first "logged on" of the last line that has one, less the one
// character just before it, whatever that is: "JOHN_logged on" gives JOHN. A last logon without a
// name still counts and gives the empty name; it does not fall back to an earlier caller.
TEST(FindCallerNameTest, LastLogonWins) {
  const struct {
    const char* name;
    std::string log;
    std::string expected;
  } rows[] = {
      {"later logon wins",
       crlfLines({"JOHN SMITH logged on at 10:02", "other text", "MARY JONES logged on at 10:45",
                  "logged off"}),
       "MARY JONES"},
      {"no logon", crlfLines({"JOHN SMITH Logged on", "LOGGED ON"}), ""},
      {"empty log", "", ""},
      {"leading blanks stay", crlfLines({"  JOHN logged on"}), "  JOHN"},
      {"one blank before logged on", crlfLines({"JOHN logged on", " logged on at 9"}), ""},
      {"the first occurrence on the line", crlfLines({"A logged on B logged on"}), "A"},
      {"no blank before logged on", crlfLines({"JOHN_logged on"}), "JOHN"},
      {"line beginning with logged on names nobody",
       crlfLines({"JOHN logged on", "logged on at 9"}), ""},
      {"a later logon after it still wins", crlfLines({"logged on at 9", "MARY logged on"}),
       "MARY"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    // The log is in lower case here and in capitals in the other tests; both must be found.
    writeFile("LOGS/callers.log", row.log);
    auto fs = makeSystemFileSystem();
    CallerFacts facts;
    EXPECT_EQ(findCallerName(*fs, boardSettings(), facts), row.expected);
  }
}

// One user file serves all rows. Each record's level equals its number, except for record 10 with
// -10, so a level read from the wrong record shows up, as does a level that loses its sign.
TEST(IdentifyCallerTest, SearchOfTheUserFile) {
  std::vector<std::string> users;
  for (int n = 1; n <= 10; ++n)
    users.push_back(UserRecordBuilder()
                        .name("USER " + std::to_string(n))
                        .security(static_cast<std::int16_t>(n))
                        .bytes());
  // The vector counts from 0 and the records from 1: users[1] is record 2, and it stands before
  // JOHN in record 4 so that a search by containing alone would stop too early.
  users[1] = UserRecordBuilder().name("JOHNNY B").security(2).bytes();
  users[3] = UserRecordBuilder().name("JOHN").security(4).bytes();
  users[6] = UserRecordBuilder().name("X").secondName("MARY JONES").security(7).bytes();
  users[8] = UserRecordBuilder().name("MARY JONES").security(9).bytes();
  // A name of 31 characters fills the field and leaves no room for a NUL, so the comparison must
  // end at the field's width.
  users[9] = UserRecordBuilder().name(std::string(31, 'L')).security(-10).bytes();
  // The tail is made of z so that the row looking for "zzz" would match if the partial record were
  // searched.
  const std::string file = joinRecords(users) + std::string(44, 'z');  // a trailing partial record
  const struct {
    const char* name;
    std::string log;
    // The last two rows differ by one blank. "SER 3" occurs in "USER 3" and gives record 3. "SER 3
    // " keeps its blank when containing is tested, and in the field a NUL follows the 3, so
    // nothing matches. Blanks at the end are dropped only when whole names are compared, which is
    // why "USER 3 " still finds record 3.
    Identified expected;
  } rows[] = {
      {"JOHN is record 4, not the earlier JOHNNY B", crlfLines({"JOHN logged on"}), {4, 4}},
      {"JOHNN is in no record itself: JOHNNY B contains it",
       crlfLines({"JOHNN logged on"}),
       {2, 2}},
      {"SecondName of record 7 before Name of record 9",
       crlfLines({"MARY JONES logged on"}),
       {7, 7}},
      {"no logon: the empty name identifies nobody", crlfLines({"nothing"}), {0, 0}},
      {"an empty log identifies nobody", "", {0, 0}},
      {"an all-NUL log identifies nobody", std::string(300, '\0'), {0, 0}},
      {"a logon without a name identifies nobody", crlfLines({"logged on at 9"}), {0, 0}},
      {"a name of 31 characters matches",
       crlfLines({std::string(31, 'L') + " logged on"}),
       {10, -10}},
      {"a name longer than 31 characters never matches",
       crlfLines({std::string(32, 'L') + " logged on"}),
       {0, 0}},
      {"case counts", crlfLines({"john logged on"}), {0, 0}},
      {"leading blanks must occur in the field", crlfLines({" JOHN logged on"}), {0, 0}},
      {"the partial record is never read", crlfLines({"zzz logged on"}), {0, 0}},
      {"blanks at the name's end are dropped", crlfLines({"USER 3  logged on"}), {3, 3}},
      {"the name itself", crlfLines({"USER 3 logged on"}), {3, 3}},
      {"the field's NUL padding takes part in containing", crlfLines({"SER 3 logged on"}), {3, 3}},
      {"a contained name with a blank after it is never followed by a NUL",
       crlfLines({"SER 3  logged on"}),
       {0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(identify(file, row.log), row.expected);
  }
}

// The caller is the user whose name is the caller's name; containing it decides only where no
// record has the name itself. The same search serves a name the check is given.
TEST(IdentifyCallerTest, TheCallersOwnNameBeforeOneThatContainsIt) {
  // The order matters: SYSOP BOB stands before BOB, and ALICE SMITH before the record whose
  // SecondName is ALICE, so the first record that contains the name is not the one that has it.
  // The length 12 is given for "EVA\0OLD NAME" because a string built from the literal alone would
  // end at the NUL.
  const std::string users = joinRecords({
      UserRecordBuilder().name("SYSOP BOB").security(255).bytes(),
      UserRecordBuilder().name("BOB").security(10).bytes(),
      UserRecordBuilder().name("ALICE SMITH").security(30).bytes(),
      UserRecordBuilder().name("X").secondName("ALICE").security(40).bytes(),
      UserRecordBuilder().fillNames(' ').name("CAROL").security(50).bytes(),
      UserRecordBuilder().name("CAROL").security(60).bytes(),
      UserRecordBuilder().name("EVE").security(70).bytes(),
      UserRecordBuilder()
          .fillNames('\0')
          .name(std::string("EVA\0OLD NAME", 12))
          .security(80)
          .bytes(),
      UserRecordBuilder().fillNames(' ').name("DAN ").security(90).bytes(),
      UserRecordBuilder().name("Y").secondName("ZED ZULU").security(100).bytes(),
  });
  // Record 7's Name is "EVE" and 28 NULs; record 8's is "EVA", a NUL and what an earlier name
  // left behind.
  const struct {
    const char* name;
    std::string callerName;
    Identified expected;
    // Tells an exact match from a contained one, which the record number alone cannot show.
    CallerRule rule;
    // 1 for Name, 2 for SecondName, 0 when no record matched.
    int field;
    // The matched record's Name up to its first NUL and without blanks at its end, even when the
    // SecondName matched: ALICE is found in record 4, whose Name is X.
    const char* recordName;
  } rows[] = {
      {"a Name that is the name, after one that contains it",
       "BOB",
       {2, 10},
       CallerRule::sameName,
       1,
       "BOB"},
      {"a SecondName that is the name, after a Name that contains it",
       "ALICE",
       {4, 40},
       CallerRule::sameName,
       2,
       "X"},
      {"a Name padded with blanks", "CAROL", {5, 50}, CallerRule::sameName, 1, "CAROL"},
      {"two records with the name: the first", "CAROL", {5, 50}, CallerRule::sameName, 1, "CAROL"},
      {"a Name padded with NULs", "EVE", {7, 70}, CallerRule::sameName, 1, "EVE"},
      {"a Name read up to its first NUL", "EVA", {8, 80}, CallerRule::sameName, 1, "EVA"},
      {"blanks at the name's end are dropped on both sides",
       "DAN  ",
       {9, 90},
       CallerRule::sameName,
       1,
       "DAN"},
      {"no record has the name: the first that contains it",
       "OB",
       {1, 255},
       CallerRule::contains,
       1,
       "SYSOP BOB"},
      {"no record has the name: a SecondName that contains it",
       "ZED",
       {10, 100},
       CallerRule::contains,
       2,
       "Y"},
      {"containing looks at the whole field, past its first NUL",
       "OLD NAME",
       {8, 80},
       CallerRule::contains,
       1,
       "EVA"},
      {"leading blanks stay part of the name",
       " BOB",
       {1, 255},
       CallerRule::contains,
       1,
       "SYSOP BOB"},
      {"case counts", "bob", {0, 0}, CallerRule::none, 0, ""},
      {"the empty name identifies nobody", "", {0, 0}, CallerRule::none, 0, ""},
      {"a name of blanks identifies nobody", "   ", {0, 0}, CallerRule::none, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    writeFile("BBS/USERS.DAT", users);
    // One blank is put between the name and "logged on", and the log reader removes exactly one
    // character there. "DAN  " therefore arrives with both its blanks, the same name that
    // findCallerRecord is given below.
    writeFile("LOGS/CALLERS.LOG", crlfLines({row.callerName + " logged on at 10:45"}));
    auto fs = makeSystemFileSystem();
    CallerFacts fromLog;
    const Caller logged = identifyCaller(*fs, boardSettings(), false, fromLog);
    // The parentheses are needed: without them the preprocessor would take the comma inside the
    // braces as one between macro arguments.
    EXPECT_EQ((Identified{logged.recordNumber, logged.security}), row.expected);
    EXPECT_EQ(fromLog.rule, row.rule);
    EXPECT_EQ(fromLog.matchedField, row.field);
    EXPECT_EQ(fromLog.recordName, row.recordName);
    // A second, fresh CallerFacts, so that nothing left from the lookup by the log can make this
    // one pass.
    CallerFacts fromName;
    const Caller named = findCallerRecord(*fs, boardSettings(), row.callerName, fromName);
    EXPECT_EQ((Identified{named.recordNumber, named.security}), row.expected);
    EXPECT_EQ(fromName.rule, row.rule);
    EXPECT_EQ(fromName.recordName, row.recordName);
  }
  // Local mode takes record 1 whatever the log says.
  testing::TempDir dir;
  writeFile("BBS/USERS.DAT", users);
  // The log names BOB, who is record 2 with level 10, so an answer of {1, 255} can only come from
  // ignoring it.
  writeFile("LOGS/CALLERS.LOG", crlfLines({"BOB logged on"}));
  auto fs = makeSystemFileSystem();
  CallerFacts local;
  const Caller first = identifyCaller(*fs, boardSettings(), true, local);
  EXPECT_EQ((Identified{first.recordNumber, first.security}), (Identified{1, 255}));
  EXPECT_EQ(local.recordName, "SYSOP BOB");
}

TEST(IdentifyCallerTest, LocalModeTakesRecordOne) {
  const std::string users = joinRecords({UserRecordBuilder().name("SYSOP").security(110).bytes(),
                                         UserRecordBuilder().name("MARY").security(20).bytes()});
  EXPECT_EQ(identify(users, crlfLines({"MARY logged on"}), true), (Identified{1, 110}));
}

// Local mode answers record 1 even when the file holds no such record, and the level is then 0.
// The 100 bytes are too few for a whole record and count as none; had they been read as one, the
// level would come from the x bytes. The search has nothing to go through and identifies nobody.
TEST(IdentifyCallerTest, EmptyUserFile) {
  EXPECT_EQ(identify("", crlfLines({"MARY logged on"}), true), (Identified{1, 0}));
  EXPECT_EQ(identify("", crlfLines({"MARY logged on"}), false), (Identified{0, 0}));
  EXPECT_EQ(identify(std::string(100, 'x'), "", true), (Identified{1, 0}));
}

// Only the directories exist at first. The search needs the log and fails on it, while local mode
// on the same board succeeds.
TEST(IdentifyCallerTest, MissingFiles) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  std::filesystem::create_directories("BBS");
  std::filesystem::create_directories("LOGS");
  CallerFacts facts;
  EXPECT_RUN_ERROR(identifyCaller(*fs, boardSettings(), false, facts), ErrorKind::fileNotFound,
                   Location::openCallerLog);
  // Local mode never opens the log; the missing user file is created empty.
  const Caller caller = identifyCaller(*fs, boardSettings(), true, facts);
  EXPECT_EQ(caller.recordNumber, 1);
  EXPECT_EQ(caller.security, 0);
  EXPECT_EQ(testing::readFile("BBS/USERS.DAT"), "");
  // Neither the failed open before nor the local run may leave an empty log behind.
  EXPECT_FALSE(testing::fileExists("LOGS/CALLERS.LOG"));
}

// A user file that cannot be opened or read ends the run at the same locations whether the
// caller is searched for or, in local mode, taken from record 1.
TEST(IdentifyCallerTest, FailuresOfTheUserFile) {
  const std::string users = joinRecords({UserRecordBuilder().name("SYSOP").security(110).bytes(),
                                         UserRecordBuilder().name("MARY").security(20).bytes()});
  const struct {
    const char* name;
    bool localMode;
    bool failsToOpen;  // else its first record cannot be read
    Location expected;
  } rows[] = {
      {"the search: the open fails", false, true, Location::openUsers},
      {"the search: a read fails", false, false, Location::readUsers},
      {"local mode: the open fails", true, true, Location::openUsers},
      {"local mode: a read fails", true, false, Location::readUsers},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    writeFile("BBS/USERS.DAT", users);
    writeFile("LOGS/CALLERS.LOG", crlfLines({"MARY logged on"}));
    // The failing file system wraps the real one by reference, so the real one is declared first
    // and is destroyed last.
    auto real = makeSystemFileSystem();
    testing::FailingFileSystem fs(*real);
    if (row.failsToOpen) {
      // The key is the name as the program builds it from the settings, backslash included, not
      // the path on disk.
      fs.failOpen["BBS\\USERS.DAT"] = ErrorKind::deviceIoError;
    } else {
      // Offset 10 lies inside record 1. The search for MARY, who is record 2, must read that
      // record first, so both ways of finding the caller meet the failure.
      fs.failReadFrom["BBS\\USERS.DAT"] = 10;
    }
    CallerFacts facts;
    EXPECT_RUN_ERROR(identifyCaller(fs, boardSettings(), row.localMode, facts),
                     ErrorKind::deviceIoError, row.expected);
  }
}

// Whole runs on the sample board with a user file of its own: the lists that each caller gets,
// worked out by hand, and the same caller found by the check's --user=, whose screen is the
// run's. Users: 1 SYSOP BOB (level 110, second name MARY ANN), 2 BOB (10), 3 MARY JONES
// (20, second name MARY), 4 GUEST padded with blanks (5), 5 BOB (255). USERS.SUP denies user 2
// conferences 6 and 7 and user 3 conference 6; user 5 has no supplement record, so no flag.
// Conference 2 (Sysops Only) needs level 100, conferences 3 to 7 of EchoNet level 10.
TEST(IdentifyCallerTest, TheListsOfEachCallerAndTheCheckForTheSameName) {
  // The levels and denials make a wrong choice visible in the lists. Taking SYSOP BOB for BOB
  // would add Sysops Only, and taking the later BOB, level 255 and no denials, would add that and
  // conferences 6 and 7.
  const std::string users = joinRecords({
      UserRecordBuilder().name("SYSOP BOB").secondName("MARY ANN").security(110).bytes(),
      UserRecordBuilder().name("BOB").security(10).bytes(),
      UserRecordBuilder().name("MARY JONES").secondName("MARY").security(20).bytes(),
      UserRecordBuilder().fillNames(' ').name("GUEST").security(5).bytes(),
      UserRecordBuilder().name("BOB").security(255).bytes(),
  });
  // A name's length and the number in braces after it add up to 33 in each line: Announcements is
  // 13 and 20, General 7 and 26. The conference number therefore starts in the same column
  // throughout.
  const std::string localOfAll =
      "Announcements{20}0012{7}\nGeneral{26}0001{7}\nSysops Only{22}0002{7}\n";
  const std::string localOfOthers = "Announcements{20}0012{7}\nGeneral{26}0001{7}\n";
  const struct {
    const char* name;
    std::string logName;  // the name before "logged on" in the log's last line
    bool localMode;
    std::string list1;  // in notation
    // Sorted by conference name, not number, so Beta Testers (0007) comes before Chatter (0003).
    // It is empty for GUEST, whose level 5 is below the 10 that EchoNet needs, and for a caller
    // nobody identified, whose level is 0.
    std::string list2;
  } rows[] = {
      {"BOB is record 2, not SYSOP BOB, nor the later BOB", "BOB", false, localOfOthers,
       "Chatter{26}0003<ALIAS>\nProgramming{22}0004{7}\nTrading Post{21}0005{7}\n"},
      {"a SecondName that is the name, after fields that contain it", "MARY", false, localOfOthers,
       "Beta Testers{21}0007<ALIAS>\nChatter{26}0003<ALIAS>\nProgramming{22}0004{7}\n"
       "Trading Post{21}0005{7}\n"},
      {"a Name padded with NULs", "MARY JONES", false, localOfOthers,
       "Beta Testers{21}0007<ALIAS>\nChatter{26}0003<ALIAS>\nProgramming{22}0004{7}\n"
       "Trading Post{21}0005{7}\n"},
      {"a Name padded with blanks, the log's name with blanks after it", "GUEST  ", false,
       localOfOthers, ""},
      {"no record has the name: the first that contains it", "OB", false, localOfAll,
       "Beta Testers{21}0007<ALIAS>\nChatter{26}0003<ALIAS>\nModerators{23}0006{7}\n"
       "Programming{22}0004{7}\nTrading Post{21}0005{7}\n"},
      {"an empty name: nobody", "", false, localOfOthers, ""},
      {"a name of blanks: nobody", "   ", false, localOfOthers, ""},
      {"local mode: record 1", "BOB", true, localOfAll,
       "Beta Testers{21}0007<ALIAS>\nChatter{26}0003<ALIAS>\nModerators{23}0006{7}\n"
       "Programming{22}0004{7}\nTrading Post{21}0005{7}\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    testing::copySampleBoard(dir.path());
    writeFile(dir.path() / "BBS/USERS.DAT", users);
    // The sample board keeps its log in BBS, not in a directory of its own. The line for JOHN
    // SMITH must lose to the later one, even where that one has an empty name.
    writeFile(dir.path() / "BBS/CALLERS.LOG",
              crlfLines({"JOHN SMITH logged on at 09:12", row.logName + " logged on at 10:45"}));
    const std::vector<std::string> local =
        row.localMode ? std::vector<std::string>{"/L"} : std::vector<std::string>{};
    const testing::ProgramRun run = testing::runProgramIn(dir.path(), local);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(testing::readFile(dir.path() / "1.DAT"), testing::decodeNotation(row.list1));
    EXPECT_EQ(testing::readFile(dir.path() / "2.DAT"), testing::decodeNotation(row.list2));
    // Read before the check is started, so the comparison below is with what the run itself wrote.
    const std::string screen = testing::readFile(dir.path() / "BBS/MSGALL.BBS");
    // An empty screen must stop the test here, since ends_with is true for an empty string and the
    // last expectation would then prove nothing.
    ASSERT_NE(screen, "");
    std::vector<std::string> check = {"--check", "--show"};
    // The name goes in as the log has it, with blanks at its end or empty, so the check has to
    // apply the same matching rules as the run.
    check.push_back(row.localMode ? "/L" : "--user=" + row.logName);
    const testing::ProgramRun checked = testing::runProgramIn(dir.path(), check);
    // Status 0 and 1 both pass, because this test is about which caller the check shows. The
    // report is attached to the message to explain any higher status.
    EXPECT_LE(checked.exitStatus, 1) << checked.standardOutput;
    EXPECT_TRUE(checked.standardOutput.ends_with(screen)) << checked.standardOutput;
  }
}

}  // namespace
}  // namespace kelvanir
