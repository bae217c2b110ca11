/*
 * Runs selectConferences over small boards built in a temporary directory and checks which
 * conferences end up in which list. Conference records are taken in file order; each is matched to
 * a configured network, then tested against the caller's level and, where the record asks for it,
 * the user supplement, and a listed one becomes a line in that network's file. Network n of the
 * configuration owns n.DAT and the nth entry count. The tests compare the counts, the list files
 * and the step numbers reported on the way, which show how far a run came before it ended or
 * failed.
 */
#include "lists/selection.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::ConferenceRecordBuilder;
using testing::crlfLines;
using testing::fileExists;
using testing::joinRecords;
using testing::readFile;
using testing::writeFile;

using Conference = ConferenceRecordBuilder;

// A board in DATA\ with the given conferences; the list files go to the current directory.
struct SelectionRun {
  // The temporary directory comes first because the constructor creates DATA with a relative name,
  // and the list files are read back from the current directory.
  testing::TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  Configuration configuration;
  std::vector<int> steps;

  // The order of the keys fixes the list numbers: the first key gets 1.DAT. Every network has the
  // same title, as these tests look at the keys alone.
  explicit SelectionRun(std::vector<std::string> keys) {
    configuration.settings.dataDir = "DATA\\";
    for (auto& key : keys) configuration.networks.push_back({key, "Title"});
    std::filesystem::create_directories("DATA");
  }
  // Replaces the conference file on each call, while steps keeps growing over calls. A test that
  // needs FAREA.DAT or USERS.SUP must write them before calling this.
  std::vector<std::int64_t> select(const std::vector<std::string>& conferences, Caller caller) {
    writeFile("DATA/MCONF.DAT", joinRecords(conferences));
    return selectConferences(
               *fs, configuration, caller, [this](int step) { steps.push_back(step); },
               SelectionObserver())
        .entryCount();
  }
};

// The expected list line: the name filled with blanks to 33 characters, then the number with zeros
// in front to four digits, so conference 1 shows as 0001, then trailing blanks. The name must not
// be longer than 33 characters nor the number than four digits, or the unsigned subtraction wraps
// around and the string cannot be built.
std::string entry(const std::string& name, int number) {
  return name + std::string(33 - name.size(), ' ') +
         std::string(4 - std::to_string(number).size(), '0') + std::to_string(number) + "       ";
}

TEST(SelectionTest, NetworkMatching) {
  // Trailing blanks of a key and the case of its letters do not count, so keys 5 and 6 repeat keys
  // 4 and 3. The first of equal keys takes the conferences and the later one keeps an empty list.
  // The leading blank of key 2 does count, which makes it differ from key 1.
  SelectionRun run({"echonet  ", " ECHONET", "Local", "ECHO", "echo  ", "local  "});
  const auto counts = run.select(
      {
          Conference().name("a").network("ECHONET").bytes(),  // 1: first Key, capitals and trailing
                                                              // blanks
          Conference().name("b").network(" echonet").bytes(),  // 2: leading blanks count on both
                                                               // sides
          Conference().name("c").local().bytes(),              // 3: Local
          Conference().name("d").network("ECHO ").bytes(),     // 4: the record's trailing blank
                                                               // matches nothing
          Conference().name("e").network("Echo").bytes(),      // 5: ECHO, not the duplicate echo
          Conference().name("f").network("LOCAL").bytes(),  // 6: a network named LOCAL joins Local
          Conference().name("g").network("OTHER").bytes(),  // 7: no network
      },
      Caller{1, 0});
  EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 2, 1, 0, 0}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({entry("a", 1)}));
  EXPECT_EQ(readFile("2.DAT"), crlfLines({entry("b", 2)}));
  EXPECT_EQ(readFile("3.DAT"), crlfLines({entry("c", 3), entry("f", 6)}));
  EXPECT_EQ(readFile("4.DAT"), crlfLines({entry("e", 5)}));
  EXPECT_EQ(readFile("5.DAT"), "");
  EXPECT_EQ(readFile("6.DAT"), "");
  // Networks that got nothing still have their empty files, but conference 7, which matches no
  // key, does not bring about a list of its own.
  EXPECT_FALSE(fileExists("7.DAT"));
}

TEST(SelectionTest, LevelAndSupplementTests) {
  SelectionRun run({"NET", "net"});
  // Caller: user 2 at level -5 on a board of 8 conferences and 3 file areas.
  writeFile("DATA/FAREA.DAT", std::string(3 * 1280 + 7, '\0'));
  // Built for 2 users, 8 conferences and 3 file areas, the same sizes as the files of this board;
  // the 7 odd bytes at the end of FAREA.DAT make no fourth area. User 1 has access to conference 7
  // and user 2 has not, so reading the wrong user's entry would list it.
  writeFile("DATA/USERS.SUP", testing::SupplementBuilder(2, 8, 3)
                                  .access(2, 4, 1)
                                  .access(2, 5, -1)
                                  .access(2, 6, 0x2020)
                                  .access(1, 7, 1)
                                  .bytes());
  // The first three records test the level alone: -5 and -32768 are not above the caller's -5,
  // while -4 is. The others all pass on level with -6, so the supplement decides for 4 to 7: the
  // values 1, -1 and 0x2020 (two blanks) admit the caller, as none of them is zero. Conference 8
  // has no access entry but is listed, because a check value of 2 asks for no supplement test.
  const auto counts = run.select(
      {
          Conference().name("equal").network("NET").security(-5).bytes(),      // 1 listed
          Conference().name("higher").network("NET").security(-4).bytes(),     // 2 hidden
          Conference().name("lower").network("NET").security(-32768).bytes(),  // 3 listed
          Conference()
              .name("flag 1")
              .network("NET")
              .security(-6)
              .supplementCheck(1)
              .bytes(),  // 4 listed
          Conference()
              .name("flag -1")
              .network("NET")
              .security(-6)
              .supplementCheck(1)
              .bytes(),  // 5 listed
          Conference()
              .name("blanks")
              .network("NET")
              .security(-6)
              .supplementCheck(1)
              .bytes(),  // 6 listed
          Conference()
              .name("flag 0")
              .network("NET")
              .security(-6)
              .supplementCheck(1)
              .bytes(),  // 7 hidden
          Conference()
              .name("check 2")
              .network("NET")
              .security(-6)
              .supplementCheck(2)
              .bytes(),  // 8 listed
      },
      Caller{2, -5});
  EXPECT_EQ(counts, (std::vector<std::int64_t>{6, 0}));
  EXPECT_EQ(readFile("1.DAT"),
            crlfLines({entry("equal", 1), entry("lower", 3), entry("flag 1", 4),
                       entry("flag -1", 5), entry("blanks", 6), entry("check 2", 8)}));
  EXPECT_EQ(readFile("2.DAT"), "");
  // Step 1 for every record, 2 before every supplement test, 3 before every line written.
  EXPECT_EQ(run.steps, (std::vector<int>{1, 3, 1, 1, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 1, 3}));
}

TEST(SelectionTest, ShortOrMissingSupplementReadsAsZero) {
  SelectionRun run({"NET"});
  // The file is built for one user and has one stray byte after that, while the caller is user 2.
  // The stray 1 must not pass for a whole entry, so both conferences stay hidden.
  writeFile("DATA/USERS.SUP", testing::SupplementBuilder(1, 2, 0).access(1, 1, 1).bytes() + "\x01");
  const auto counts =
      run.select({Conference().name("one").network("NET").supplementCheck(1).bytes(),
                  Conference().name("two").network("NET").supplementCheck(1).bytes()},
                 Caller{2, 0});
  EXPECT_EQ(counts, (std::vector<std::int64_t>{0}));
}

TEST(SelectionTest, NobodyIdentifiedSeesNoCheckedConference) {
  SelectionRun run({"NET"});
  // User 0 at level 0 is held to the same level rule: "level 1" is hidden because 1 is above 0,
  // and the two open conferences are listed.
  const auto counts =
      run.select({Conference().name("open").network("NET").bytes(),
                  Conference().name("checked").network("NET").supplementCheck(1).bytes(),
                  Conference().name("open too").network("NET").bytes(),
                  Conference().name("level 1").network("NET").security(1).bytes()},
                 Caller{0, 0});
  EXPECT_EQ(counts, (std::vector<std::int64_t>{2}));
  EXPECT_EQ(readFile("1.DAT"), crlfLines({entry("open", 1), entry("open too", 3)}));
  // Record 2 reaches step 2 and gets no step 3: the supplement test is made and refuses. Record 4
  // fails on its level and stops at step 1.
  EXPECT_EQ(run.steps, (std::vector<int>{1, 3, 1, 2, 1, 3, 1}));
  EXPECT_FALSE(fileExists("DATA/USERS.SUP"));
}

TEST(SelectionTest, NoNetworksAndNoConferences) {
  {
    // Each run sits in a block of its own, so the first temporary directory is gone before the
    // second is made.
    SelectionRun run({});
    EXPECT_TRUE(
        run.select({Conference().name("a").network("NET").bytes(), Conference().name("b").bytes()},
                   Caller{1, 0})
            .empty());
    // The records are still scanned with no network to match, one step 1 for each.
    EXPECT_EQ(run.steps, (std::vector<int>{1, 1}));
    EXPECT_FALSE(fileExists("1.DAT"));
  }
  {
    SelectionRun run({"A", "B"});
    writeFile("1.DAT", "old");
    // Calls selectConferences directly below, since select would write the conference file again.
    std::filesystem::remove("DATA/MCONF.DAT");
    EXPECT_EQ(selectConferences(
                  *run.fs, run.configuration, Caller{1, 0}, [](int) {}, SelectionObserver())
                  .entryCount(),
              (std::vector<std::int64_t>{0, 0}));
    // The old content is gone although no line was written: a list file starts empty on every run.
    EXPECT_EQ(readFile("1.DAT"), "");
    EXPECT_EQ(readFile("2.DAT"), "");
    EXPECT_EQ(readFile("DATA/MCONF.DAT"), "");
    EXPECT_EQ(readFile("DATA/FAREA.DAT"), "");
  }
}

TEST(SelectionTest, ABrokenRecordEndsTheRunAfterTheLinesBeforeIt) {
  SelectionRun run({"NET"});
  std::vector<std::string> conferences;
  for (int c = 1; c <= 300; ++c)
    conferences.push_back(Conference().name("c" + std::to_string(c)).network("NET").bytes());
  // Index 299 is record 300, the last one; its name cannot be decoded.
  conferences[299] = Conference().raw(20, std::string(41, 'x')).network("NET").bytes();
  EXPECT_RUN_ERROR(run.select(conferences, Caller{1, 0}), ErrorKind::illegalFunctionCall,
                   Location::decodeConferenceName);
  std::vector<std::string> lines;
  for (int c = 1; c < 300; ++c) lines.push_back(entry("c" + std::to_string(c), c));
  // The failure must not lose lines already produced: all 299 have to be in the file by the time
  // it is reported.
  EXPECT_EQ(readFile("1.DAT"), crlfLines(lines));
  // Two steps for each of the 299 listed records, and the step 1 of record 300: 599.
  EXPECT_EQ(run.steps.size(), 299u * 2 + 1);
}

TEST(SelectionTest, AnUnreadableRecordFailsWhenTheScanReachesIt) {
  testing::TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  std::vector<std::string> conferences;
  for (int c = 1; c <= 400; ++c)
    conferences.push_back(Conference().name("c" + std::to_string(c)).network("NET").bytes());
  writeFile("MCONF.DAT", joinRecords(conferences));
  // Byte 76,644, where record 300 covers 76,544 to 76,799. A read of many records at once can meet
  // this failure early, yet the 299 whole records before it must still be listed first.
  fs.failReadFrom["MCONF.DAT"] = 256 * 299 + 100;  // inside record 300
  Configuration configuration;
  configuration.networks = {{"NET", "Net"}};
  std::vector<int> steps;
  EXPECT_RUN_ERROR(selectConferences(
                       fs, configuration, Caller{1, 0}, [&](int step) { steps.push_back(step); },
                       SelectionObserver()),
                   ErrorKind::deviceIoError, Location::readConferences);
  std::vector<std::string> lines;
  for (int c = 1; c < 300; ++c) lines.push_back(entry("c" + std::to_string(c), c));
  EXPECT_EQ(readFile("1.DAT"), crlfLines(lines));
  EXPECT_EQ(steps.size(), 299u * 2 + 1);  // record 300's step 1 is marked before it is read
}

TEST(SelectionTest, ListFileThatCannotBeCreated) {
  testing::TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  // The second of three lists fails to open, so there is one list before the failure and one after
  // it.
  fs.failOpen["2.DAT"] = ErrorKind::tooManyFiles;
  Configuration configuration;
  configuration.networks = {{"A", "a"}, {"B", "b"}, {"C", "c"}};
  EXPECT_RUN_ERROR(selectConferences(
                       fs, configuration, Caller{1, 0}, [](int) {}, SelectionObserver()),
                   ErrorKind::tooManyFiles, Location::createListFile);
  // The failed open of 2.DAT is in the record too. Nothing follows it: 3.DAT is not tried, and
  // MCONF.DAT is not opened before the list files are there.
  EXPECT_EQ(fs.opened, (std::vector<std::string>{"FAREA.DAT", "1.DAT", "2.DAT"}));
}

}  // namespace
}  // namespace kelvanir
