/*
 * Checks how the caller is found: the log yields a name, and the name is then searched for in the
 * records of the user file, giving a record number and a security level. Local mode skips the log
 * and takes record 1. Each case writes its own files into a temporary directory and reads them
 * through the system's file system, or through a wrapper that makes the user file fail. A result
 * of record 0 with security 0 means that nobody was identified.
 */
#include "bbsdata/caller.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::joinRecords;
using testing::UserRecordBuilder;
using testing::writeFile;

// The directories end in a backslash because file names are appended to them directly. The tests
// write the same files with "/", so the file system must map one separator to the other.
Settings boardSettings() {
  Settings settings;
  settings.userDir = "BBS\\";
  settings.logDir = "LOGS\\";
  return settings;
}

// Holds just the two results that the tables compare; the defaulted operator== is what lets
// EXPECT_EQ take it.
struct Identified {
  std::int64_t recordNumber;
  std::int16_t security;
  bool operator==(const Identified&) const = default;
};

Identified identify(const std::string& users, const std::string& log, bool localMode = false) {
  testing::TempDir dir;
  writeFile("BBS/USERS.DAT", users);
  writeFile("LOGS/CALLERS.LOG", log);
  auto fs = makeSystemFileSystem();
  const Caller caller = identifyCaller(*fs, boardSettings(), localMode);
  // Identifying a caller must leave the user file as it was, byte for byte, a trailing partial
  // record included.
  EXPECT_EQ(testing::readFile("BBS/USERS.DAT"), users);
  return {caller.recordNumber, caller.security};
}

// The name is what stands before the first "logged on" of a line, less the one character just
// before it, whatever that is: "JOHN_logged on" gives "JOHN". Each later logon line replaces the
// name, even with an empty one. The match is case-sensitive.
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
    // The name is in small letters here and in capitals elsewhere in these tests; both must be
    // found, also where the host's file names are case-sensitive.
    writeFile("LOGS/callers.log", row.log);
    auto fs = makeSystemFileSystem();
    EXPECT_EQ(findCallerName(*fs, boardSettings()), row.expected);
  }
}

TEST(IdentifyCallerTest, SearchOfTheUserFile) {
  std::vector<std::string> users;
  for (int n = 1; n <= 10; ++n)
    users.push_back(UserRecordBuilder()
                        .name("USER " + std::to_string(n))
                        .security(static_cast<std::int16_t>(n))
                        .bytes());
  // Index n holds record n + 1, so this is record 2. The log's name need only occur within a
  // field, so "JOHN" stops here and never gets to the exact match in record 4.
  users[1] = UserRecordBuilder().name("JOHNNY B").security(2).bytes();
  users[3] = UserRecordBuilder().name("JOHN").security(4).bytes();
  users[6] = UserRecordBuilder().name("X").secondName("MARY JONES").security(7).bytes();
  users[8] = UserRecordBuilder().name("MARY JONES").security(9).bytes();
  // 31 characters fill the name field completely, leaving no NUL after them. A log name of 32
  // cannot occur in it.
  users[9] = UserRecordBuilder().name(std::string(31, 'L')).security(-10).bytes();
  const std::string file = joinRecords(users) + std::string(44, 'z');  // a trailing partial record
  const struct {
    const char* name;
    std::string log;
    Identified expected;
  } rows[] = {
      {"JOHN matches JOHNNY B first", crlfLines({"JOHN logged on"}), {2, 2}},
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
      {"the field's NUL padding is no blank", crlfLines({"USER 3  logged on"}), {0, 0}},
      {"the field's padding takes part", crlfLines({"USER 3 logged on"}), {3, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The search goes record by record and looks at both name fields of one before it moves on, so
    // MARY JONES is record 7 by its second name although record 9 has her as its first.
    EXPECT_EQ(identify(file, row.log), row.expected);
  }
}

TEST(IdentifyCallerTest, LocalModeTakesRecordOne) {
  const std::string users = joinRecords({UserRecordBuilder().name("SYSOP").security(110).bytes(),
                                         UserRecordBuilder().name("MARY").security(20).bytes()});
  // The log names MARY, yet record 1 is taken. The parentheses keep the comma inside the braces
  // from splitting the macro's arguments.
  EXPECT_EQ(identify(users, crlfLines({"MARY logged on"}), true), (Identified{1, 110}));
}

TEST(IdentifyCallerTest, EmptyUserFile) {
  // Local mode answers record 1 even if the file holds no whole record; the security level is then
  // 0. The 100 bytes below are too few for a record and count as none.
  EXPECT_EQ(identify("", crlfLines({"MARY logged on"}), true), (Identified{1, 0}));
  EXPECT_EQ(identify("", crlfLines({"MARY logged on"}), false), (Identified{0, 0}));
  EXPECT_EQ(identify(std::string(100, 'x'), "", true), (Identified{1, 0}));
}

TEST(IdentifyCallerTest, MissingFiles) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  // Both directories exist, so the first call fails for the missing log itself and not for a
  // missing directory, and the second can create the user file.
  std::filesystem::create_directories("BBS");
  std::filesystem::create_directories("LOGS");
  EXPECT_RUN_ERROR(identifyCaller(*fs, boardSettings(), false), ErrorKind::fileNotFound,
                   Location::openCallerLog);
  // Local mode never opens the log; the missing user file is created empty.
  const Caller caller = identifyCaller(*fs, boardSettings(), true);
  EXPECT_EQ(caller.recordNumber, 1);
  EXPECT_EQ(caller.security, 0);
  EXPECT_EQ(testing::readFile("BBS/USERS.DAT"), "");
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
    auto real = makeSystemFileSystem();
    // The wrapper is built on the real file system, which is declared first and therefore
    // destroyed last.
    testing::FailingFileSystem fs(*real);
    if (row.failsToOpen) {
      // The key is the path as the settings spell it, with the backslash, not the host's form.
      fs.failOpen["BBS\\USERS.DAT"] = ErrorKind::deviceIoError;
    } else {
      // The failure already hits record 1, so the search ends before it gets to MARY in record 2.
      fs.failReadFrom["BBS\\USERS.DAT"] = 10;
    }
    // The error kind is the same in all rows; only the location tells a failed open from a failed
    // read.
    EXPECT_RUN_ERROR(identifyCaller(fs, boardSettings(), row.localMode), ErrorKind::deviceIoError,
                     row.expected);
  }
}

}  // namespace
}  // namespace kelvanir
