// DOS names on a case-sensitive file system, end to end: host files and directories stored in
// any case are found, backslashes separate directories, a name that several entries match by
// case takes the upper-cased one (else the first in byte order), and a missing file is created
// under its name in capitals, also when a directory setting is a mere name prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/configuration_builder.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

struct Directories {
  std::string user;
  std::string data;
  std::string log;
  std::string screen;
};

Bytes configuration(const Directories& dirs) {
  return ConfigurationBuilder()
      .set(&Settings::ignoredLine1, "Name test board")
      .directories(dirs.user, dirs.data, dirs.log, dirs.screen)
      .set(&Settings::sortFlag, "0")
      .network("EchoNet", "Echo Net")
      .bytes();
}

// A caller of level 20 and a conference of level 20: it is listed only when the user record
// was really read (a created, empty USERS.DAT identifies nobody, of level 0).
Bytes usersFile(std::int16_t security = 20) {
  return UserRecordBuilder().name("MARY JONES").security(security).bytes();
}
Bytes conferencesFile(std::string_view name = "Chatter") {
  return ConferenceRecordBuilder().name(name).network("ECHONET").security(20).alias(1).bytes();
}
const Bytes kCallerLog = crlfLines({"MARY JONES logged on at 10:45"});

// The list line of conference 1 allowing aliases: its name in 33 columns, 0001, <ALIAS>.
Bytes listLine(std::string_view name) {
  return std::string(name) + std::string(33 - name.size(), ' ') + "0001<ALIAS>\r\n";
}

// The one page of network "Echo Net" with no entry and every display text empty.
Bytes emptyEchoNetPage() {
  const std::string rule = " " + std::string(78, '\xCD') + "\r\n";
  return "\r\n" + rule + std::string(36, ' ') + "Echo Net\r\n" + rule + rule +
         std::string(34, ' ') + "Page 1 of 1\r\n" + rule + "\r\n";
}

// Every entry below `root`, relative, directories ending in "/".
std::set<std::string> entriesBelow(const fs::path& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) name += "/";
    entries.insert(name);
  }
  return entries;
}

void expectCleanRun(const ProgramRun& run) {
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "") << "a fatal error report";
}

TEST(DosNamesTest, HostFilesStoredInAnyCaseAreFound) {
  TempDir dir;
  writeFile(dir.path() / "kelvan.cfg", configuration({}));
  writeFile(dir.path() / "users.dat", usersFile());
  writeFile(dir.path() / "Mconf.Dat", conferencesFile());
  writeFile(dir.path() / "Callers.log", kCallerLog);
  writeFile(dir.path() / "farea.DAT", "");
  writeFile(dir.path() / "uSERS.sUP", "");

  expectCleanRun(runProgramIn(dir.path(), {}));

  EXPECT_EQ(readFile(dir.path() / "1.DAT"), listLine("Chatter"));
  // Nothing was created beside the files that were found.
  EXPECT_EQ(entriesBelow(dir.path()),
            (std::set<std::string>{"kelvan.cfg", "users.dat", "Mconf.Dat", "Callers.log",
                                   "farea.DAT", "uSERS.sUP", "1.DAT", "MSGALL.BBS"}));
}

TEST(DosNamesTest, DirectorySettingsWithBackslashesFindDirectoriesInAnyCase) {
  struct Row {
    std::string name;
    Directories settings;  // "@" stands for the run directory as an absolute DOS path
    std::string userDir, dataDir, logDir, screenDir;  // where the files really are
  };
  const std::vector<Row> rows = {
      {"nested, lower case settings",
       {"users\\", "bbs\\data\\", "logs\\", "screens\\"},
       "USERS/",
       "BBS/Data/",
       "Logs/",
       "SCREENS/"},
      {"mixed case settings",
       {"Users\\", "BBS\\DATA\\", "LOGS\\", "Screens\\"},
       "users/",
       "bbs/data/",
       "logs/",
       "screens/"},
      {"one directory for all",
       {"bbs\\", "bbs\\", "bbs\\", "bbs\\"},
       "Bbs/",
       "Bbs/",
       "Bbs/",
       "Bbs/"},
      {"absolute with backslashes",
       {"@\\host\\", "@\\HOST\\", "@\\Host\\", "@\\host\\"},
       "HOST/",
       "HOST/",
       "HOST/",
       "HOST/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string absolute = dir.path().string();
    for (char& c : absolute) {
      if (c == '/') c = '\\';
    }
    const auto expand = [&](const std::string& setting) {
      return setting.rfind("@", 0) == 0 ? absolute + setting.substr(1) : setting;
    };
    writeFile(dir.path() / "KELVAN.CFG",
              configuration({expand(row.settings.user), expand(row.settings.data),
                             expand(row.settings.log), expand(row.settings.screen)}));
    writeFile(dir.path() / (row.userDir + "USERS.DAT"), usersFile());
    writeFile(dir.path() / (row.dataDir + "MCONF.DAT"), conferencesFile());
    writeFile(dir.path() / (row.dataDir + "FAREA.DAT"), "");
    writeFile(dir.path() / (row.dataDir + "USERS.SUP"), "");
    writeFile(dir.path() / (row.logDir + "CALLERS.LOG"), kCallerLog);
    writeFile(dir.path() / (row.screenDir + "MSGALL.BBS"), "an earlier screen");
    const std::set<std::string> before = entriesBelow(dir.path());

    expectCleanRun(runProgramIn(dir.path(), {}));

    EXPECT_EQ(readFile(dir.path() / "1.DAT"), listLine("Chatter"));
    EXPECT_NE(readFile(dir.path() / (row.screenDir + "MSGALL.BBS")), "an earlier screen");
    std::set<std::string> expected = before;
    expected.insert("1.DAT");
    EXPECT_EQ(entriesBelow(dir.path()), expected) << "a file was created instead of found";
  }
}

TEST(DosNamesTest, SeveralEntriesMatchingByCase) {
  struct Row {
    std::string name;
    std::string dataDir;
    std::vector<std::string> candidates;  // directories, each with its own MCONF.DAT
    std::string chosen;
  };
  const std::vector<Row> rows = {
      {"the upper-cased name wins", "Data\\", {"data", "DATA", "dAtA"}, "DATA"},
      {"else the first in byte order", "Data\\", {"daTa", "dATa", "data"}, "dATa"},
      {"an exact match wins over both", "daTa\\", {"DATA", "dATa", "daTa"}, "daTa"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFile(dir.path() / "KELVAN.CFG", configuration({"", row.dataDir, "", ""}));
    writeFile(dir.path() / "USERS.DAT", usersFile());
    writeFile(dir.path() / "CALLERS.LOG", kCallerLog);
    for (const std::string& candidate : row.candidates) {
      writeFile(dir.path() / candidate / "MCONF.DAT", conferencesFile("From " + candidate));
      writeFile(dir.path() / candidate / "FAREA.DAT", "");
    }

    expectCleanRun(runProgramIn(dir.path(), {}));

    EXPECT_EQ(readFile(dir.path() / "1.DAT"), listLine("From " + row.chosen));
  }
}

TEST(DosNamesTest, SeveralFilesMatchingByCase) {
  TempDir dir;
  writeFile(dir.path() / "KELVAN.CFG", configuration({}));
  writeFile(dir.path() / "CALLERS.LOG", kCallerLog);
  writeFile(dir.path() / "MCONF.DAT", conferencesFile());
  // Without USERS.DAT itself, "Users.dat" comes first in byte order; only its caller has the
  // level that the conference needs.
  writeFile(dir.path() / "users.dat", usersFile(5));
  writeFile(dir.path() / "Users.dat", usersFile(20));
  writeFile(dir.path() / "uSERS.DAT", usersFile(5));

  expectCleanRun(runProgramIn(dir.path(), {}));

  EXPECT_EQ(readFile(dir.path() / "1.DAT"), listLine("Chatter"));
  EXPECT_FALSE(fileExists(dir.path() / "USERS.DAT"));
}

TEST(DosNamesTest, MissingFilesAreCreatedUnderUpperCaseNames) {
  TempDir dir;
  writeFile(dir.path() / "KELVAN.CFG", configuration({"", "bbs\\data\\", "", "Screens\\"}));
  writeFile(dir.path() / "CALLERS.LOG", kCallerLog);
  writeFile(dir.path() / "USERS.DAT", usersFile());
  // A conference that needs the supplement test, so that USERS.SUP is opened.
  writeFile(
      dir.path() / "Bbs/Data/mconf.dat",
      ConferenceRecordBuilder().name("Chatter").network("ECHONET").supplementCheck(1).bytes());
  fs::create_directories(dir.path() / "screens");

  expectCleanRun(runProgramIn(dir.path(), {}));

  for (const char* created : {"Bbs/Data/FAREA.DAT", "Bbs/Data/USERS.SUP"}) {
    SCOPED_TRACE(created);
    ASSERT_TRUE(fileExists(dir.path() / created));
    EXPECT_EQ(readFile(dir.path() / created), "") << "a host file is created empty";
  }
  // The created USERS.SUP gives the caller AccessFlag 0: the conference is not listed.
  EXPECT_EQ(readFile(dir.path() / "1.DAT"), "");
  EXPECT_EQ(readFile(dir.path() / "screens/MSGALL.BBS"), emptyEchoNetPage());
  EXPECT_EQ(entriesBelow(dir.path()),
            (std::set<std::string>{"KELVAN.CFG", "CALLERS.LOG", "USERS.DAT", "1.DAT", "Bbs/",
                                   "Bbs/Data/", "Bbs/Data/mconf.dat", "Bbs/Data/FAREA.DAT",
                                   "Bbs/Data/USERS.SUP", "screens/", "screens/MSGALL.BBS"}));
}

TEST(DosNamesTest, AbsentConferenceFileIsCreatedInCapitals) {
  TempDir dir;
  writeFile(dir.path() / "KELVAN.CFG", configuration({"", "data\\", "", ""}));
  writeFile(dir.path() / "CALLERS.LOG", kCallerLog);
  writeFile(dir.path() / "USERS.DAT", usersFile());
  fs::create_directories(dir.path() / "data");

  expectCleanRun(runProgramIn(dir.path(), {}));

  EXPECT_EQ(entriesBelow(dir.path() / "data"), (std::set<std::string>{"FAREA.DAT", "MCONF.DAT"}));
  EXPECT_EQ(readFile(dir.path() / "data/MCONF.DAT"), "");
  EXPECT_EQ(readFile(dir.path() / "1.DAT"), "");
}

TEST(DosNamesTest, DirectorySettingThatIsANamePrefix) {
  TempDir dir;
  writeFile(dir.path() / "KELVAN.CFG", configuration({"pre", "pre", "pre", "pre"}));
  // The prefixed caller log is found by case like any other name.
  writeFile(dir.path() / "precallers.log", kCallerLog);

  expectCleanRun(runProgramIn(dir.path(), {}));

  EXPECT_EQ(entriesBelow(dir.path()),
            (std::set<std::string>{"KELVAN.CFG", "precallers.log", "PREUSERS.DAT", "PREFAREA.DAT",
                                   "PREMCONF.DAT", "PREMSGALL.BBS", "1.DAT"}));
  EXPECT_EQ(readFile(dir.path() / "PREUSERS.DAT"), "");
  EXPECT_EQ(readFile(dir.path() / "PREMSGALL.BBS"), emptyEchoNetPage());
}

// The display screen is found by case like the host files; a list file is the program's own
// name and is written exactly so, beside another file whose name differs only by case.
TEST(DosNamesTest, TheScreenIsFoundByCaseAListIsNot) {
  TempDir dir;
  writeFile(dir.path() / "KELVAN.CFG", configuration({}));
  writeFile(dir.path() / "CALLERS.LOG", kCallerLog);
  writeFile(dir.path() / "USERS.DAT", usersFile());
  writeFile(dir.path() / "MCONF.DAT", conferencesFile());
  writeFile(dir.path() / "FAREA.DAT", "");
  writeFile(dir.path() / "1.dat", "an earlier list\r\n");
  writeFile(dir.path() / "msgall.bbs", "an earlier screen\r\n");

  expectCleanRun(runProgramIn(dir.path(), {}));

  EXPECT_EQ(readFile(dir.path() / "1.DAT"), listLine("Chatter"));
  EXPECT_EQ(readFile(dir.path() / "1.dat"), "an earlier list\r\n");
  EXPECT_FALSE(fileExists(dir.path() / "MSGALL.BBS"));
  EXPECT_EQ(readFile(dir.path() / "msgall.bbs").substr(0, 4), "\r\n \xCD");
}

}  // namespace
}  // namespace kelvanir::testing
