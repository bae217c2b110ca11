// DOS paths on a case-sensitive file system, and system errors by way of opening.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "io/files.h"
#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(SystemPathTest, LooksUpEachComponentWithoutRegardToCase) {
  TempDir dir;
  writeFile("BBS/Data/mconf.dat", "m");
  writeFile("users.dat", "u");
  writeFile("Both/USERS.SUP", "upper");
  writeFile("Both/users.sup", "lower");
  writeFile("Many/Farea.dat", "F");
  writeFile("Many/fArea.dat", "f");
  for (const char* name : {"1.dat", "1.Dat", "2.bak", "3.BAK", "3.bak", "aBcD", "abcD"}) {
    writeFile(std::string("Few/") + name, name);
  }
  const struct {
    const char* dosPath;
    const char* expected;
  } rows[] = {
      {"USERS.DAT", "users.dat"},
      {"bbs\\data\\MCONF.DAT", "BBS/Data/mconf.dat"},
      {"BBS/Data/mconf.dat", "BBS/Data/mconf.dat"},
      {"bbs\\data\\USERS.SUP", "BBS/Data/USERS.SUP"},  // missing: created in upper case
      {"bbs\\data\\preusers.dat", "BBS/Data/PREUSERS.DAT"},
      {"both\\users.sup", "Both/users.sup"},    // exact match first
      {"both\\Users.Sup", "Both/USERS.SUP"},    // several by case: the upper-cased name
      {"many\\FAREA.DAT", "Many/Farea.dat"},    // else the first in byte order
      {"nodir\\users.dat", "nodir/users.dat"},  // a missing directory stays as given
      {".\\users.dat", "./users.dat"},
      // Names of four letters or fewer: the same choice, found without reading the directory.
      {"few\\1.DAT", "Few/1.Dat"},  // several by case, none in capitals: the first in byte order
      {"few\\2.BAK", "Few/2.bak"},
      {"FEW\\3.Bak", "Few/3.BAK"},  // several by case: the upper-cased name
      {"few\\4.BAK", "Few/4.BAK"},  // missing
      {"few\\abcd", "Few/aBcD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dosPath);
    EXPECT_EQ(systemPath(row.dosPath), row.expected);
  }
  const std::string absolute = std::filesystem::current_path().string();
  EXPECT_EQ(systemPath(absolute + "/bbs/DATA/MCONF.DAT"), absolute + "/BBS/Data/mconf.dat");
}

TEST(SystemPathTest, OpeningFindsLowerCaseFilesAndCreatesUpperCaseOnes) {
  TempDir dir;
  writeFile("bbs/users.dat", std::string(256, 'x'));
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(openFile(*fs, "BBS\\USERS.DAT", OpenWay::recordFile, Location::openUsers)->close(),
            ErrorKind::none);
  EXPECT_EQ(openFile(*fs, "BBS\\users.sup", OpenWay::recordFile, Location::openSupplement)->close(),
            ErrorKind::none);
  EXPECT_EQ(readFile("bbs/users.dat"), std::string(256, 'x'));
  EXPECT_FALSE(fileExists("bbs/USERS.DAT"));
  EXPECT_TRUE(fileExists("bbs/USERS.SUP"));
}

// The operations of the sort commands look names up like every open.
TEST(PosixFileSystemTest, SizeRenameAndRemoveFindNamesByCase) {
  TempDir dir;
  writeFile("Lists/1.dat", "one");
  writeFile("Lists/2.DAT", "two");
  writeFile("Lists/2.bak", "old");
  std::filesystem::create_directory("Lists/Sub");
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->fileSize("lists\\1.DAT"), 3u);
  EXPECT_EQ(fs->fileSize("lists\\1.BAK"), std::nullopt);
  EXPECT_EQ(fs->fileSize("lists\\SUB"), std::nullopt);  // not a file
  EXPECT_EQ(fs->fileSize("lists\\SUB\\"), std::nullopt);
  EXPECT_EQ(fs->rename("lists\\9.DAT", "lists\\9.BAK"), ErrorKind::fileNotFound);
  EXPECT_EQ(fs->rename("lists\\2.DAT", "lists\\2.BAK"), ErrorKind::pathFileAccessError);
  EXPECT_EQ(fs->rename("lists\\1.DAT", "lists\\1.BAK"), ErrorKind::none);
  EXPECT_EQ(readFile("Lists/1.BAK"), "one");
  EXPECT_FALSE(fileExists("Lists/1.dat"));
  EXPECT_EQ(fs->rename("lists\\sub\\", "lists\\Other\\"), ErrorKind::none);
  EXPECT_TRUE(std::filesystem::is_directory("Lists/Other"));
  EXPECT_EQ(fs->remove("LISTS\\2.BAK"), ErrorKind::none);
  EXPECT_FALSE(fileExists("Lists/2.bak"));
  EXPECT_EQ(fs->remove("LISTS\\2.BAK"), ErrorKind::fileNotFound);
  EXPECT_EQ(readFile("Lists/2.DAT"), "two");
}

// A name the program claims as its own is taken exactly as written by every operation: the
// entries that differ from it only by case are other files, left as they are.
TEST(PosixFileSystemTest, OwnNamesAreExact) {
  TempDir dir;
  writeFile("1.dat", "other");
  writeFile("1.bak", "other backup");
  auto fs = makeSystemFileSystem();
  fs->claimOwnName("1.DAT");
  fs->claimOwnName("1.BAK");
  EXPECT_EQ(fs->fileSize("1.DAT"), std::nullopt);
  EXPECT_RUN_ERROR(openFile(*fs, "1.DAT", OpenWay::textInput, Location::openListForScreen),
                   ErrorKind::fileNotFound, Location::openListForScreen);
  EXPECT_EQ(fs->remove("1.BAK"), ErrorKind::fileNotFound);
  EXPECT_EQ(fs->rename("1.DAT", "1.BAK"), ErrorKind::fileNotFound);
  {
    auto list = openFile(*fs, "1.DAT", OpenWay::textOutput, Location::createListFile);
    EXPECT_EQ(list->write(
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("list"), 4)),
              ErrorKind::none);
    EXPECT_EQ(list->close(), ErrorKind::none);
  }
  EXPECT_EQ(fs->fileSize("1.DAT"), 4u);
  EXPECT_EQ(fs->rename("1.DAT", "1.BAK"), ErrorKind::none);  // 1.bak is no BAK of its own
  EXPECT_EQ(readFile("1.BAK"), "list");
  EXPECT_EQ(fs->remove("1.BAK"), ErrorKind::none);
  EXPECT_FALSE(fileExists("1.BAK"));
  EXPECT_EQ(readFile("1.dat"), "other");
  EXPECT_EQ(readFile("1.bak"), "other backup");
}

// An own name's rename never replaces what has its new name, whatever it is; a name that has
// an entry of any kind, a link to nothing too, has one as describe() finds it.
TEST(PosixFileSystemTest, OwnNamesRenameWithoutReplacingAndHaveEntriesAsDescribed) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  for (const char* name : {"1.DAT", "1.BAK", "2.DAT", "2.BAK", "3.BAK", "4.BAK"}) {
    fs->claimOwnName(name);
  }
  writeFile("1.DAT", "list");
  writeFile("1.BAK", "stale");
  writeFile("2.DAT", "list 2");
  std::filesystem::create_directory("2.BAK");
  std::filesystem::create_symlink("NOWHERE", "3.BAK");
  writeFile("4.bak", "another file");
  const Failure taken = fs->rename("1.DAT", "1.BAK");
  EXPECT_EQ(taken, ErrorKind::pathFileAccessError);
  EXPECT_EQ(taken.reason, "File exists");
  EXPECT_EQ(fs->rename("2.DAT", "2.BAK"), ErrorKind::pathFileAccessError);
  EXPECT_EQ(fs->rename("2.DAT", "3.BAK"), ErrorKind::pathFileAccessError);
  EXPECT_EQ(readFile("1.DAT"), "list");
  EXPECT_EQ(readFile("1.BAK"), "stale");
  EXPECT_EQ(readFile("2.DAT"), "list 2");
  EXPECT_TRUE(std::filesystem::is_symlink("3.BAK"));
  for (const char* name : {"1.BAK", "2.BAK", "3.BAK", "4.BAK", "5.BAK", "BBS\\USERS.SUP"}) {
    SCOPED_TRACE(name);
    const EntryFacts facts = fs->describe(name);
    EXPECT_EQ(fs->hasEntry(name), facts.link || facts.type != EntryType::missing);
  }
  EXPECT_TRUE(fs->hasEntry("3.BAK"));
  EXPECT_FALSE(fs->hasEntry("4.BAK"));  // 4.bak is some other file
}

// A list renamed away is written anew by creating it first; what another program put under its
// name meanwhile is opened as any output is: a file is emptied, a link to nothing refused.
TEST(PosixFileSystemTest, AListRenamedAwayIsCreatedAgainOrOpenedAsFound) {
  const struct {
    const char* name;
    std::function<void()> meanwhile;
    bool opens;
  } rows[] = {
      {"nothing", [] {}, true},
      {"a file", [] { writeFile("1.DAT", "someone else's"); }, true},
      {"a link to nothing", [] { std::filesystem::create_symlink("NOWHERE", "1.DAT"); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto fs = makeSystemFileSystem();
    fs->claimOwnName("1.DAT");
    fs->claimOwnName("1.BAK");
    writeFile("1.DAT", "list");
    ASSERT_EQ(fs->rename("1.DAT", "1.BAK"), ErrorKind::none);
    row.meanwhile();
    auto opened = fs->open("1.DAT", OpenWay::textOutput);
    EXPECT_EQ(opened.ok(), row.opens);
    if (row.opens) {
      EXPECT_EQ(opened.value->close(), ErrorKind::none);
      EXPECT_EQ(readFile("1.DAT"), "");
    } else {
      EXPECT_EQ(opened.failure.reason, kLinkToNothing);
      EXPECT_FALSE(fileExists("NOWHERE"));
    }
    EXPECT_EQ(readFile("1.BAK"), "list");
  }
}

// Each entry is described with its own owner's name, whichever entries were described before,
// and the user who asks is named the same way every time.
TEST(PosixFileSystemTest, DescribeNamesTheOwnerOfEachEntry) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  const passwd* asking = ::getpwuid(0);
  ASSERT_NE(asking, nullptr);
  const std::string user = asking->pw_name;
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string nobodyName = nobody->pw_name;
  const uid_t nobodyId = nobody->pw_uid;
  // A number that no user of the system has is its own name.
  uid_t unnamed = 4000000;
  while (::getpwuid(unnamed) != nullptr) ++unnamed;
  TempDir dir;
  const struct {
    const char* path;
    uid_t owner;
    std::string name;
  } rows[] = {
      {"ROOT.DAT", 0, user},
      {"NOBODY.DAT", nobodyId, nobodyName},
      {"UNNAMED.DAT", unnamed, std::to_string(unnamed)},
  };
  for (const auto& row : rows) {
    writeFile(row.path, "x");
    ASSERT_EQ(::chown(row.path, row.owner, 0), 0) << row.path;
  }
  auto fs = makeSystemFileSystem();
  for (int round = 1; round <= 2; ++round) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.path) + ", round " + std::to_string(round));
      const EntryFacts facts = fs->describe(row.path);
      EXPECT_EQ(facts.owner, row.name);
      EXPECT_EQ(facts.user, user);
    }
  }
  EXPECT_EQ(fs->describe("NOBODY.DAT").owner, nobodyName);
  EXPECT_EQ(fs->describe("ROOT.DAT").owner, user);
}

TEST(PosixFileSystemTest, FullDiskIsDiskFull) {
  TempDir dir;
  ASSERT_EQ(::symlink("/dev/full", "FULL.BBS"), 0);
  auto fs = makeSystemFileSystem();
  auto opened = fs->open("FULL.BBS", OpenWay::textOutput);
  ASSERT_TRUE(opened.ok());
  const std::uint8_t byte = 'x';
  const Failure written = opened.value->write(std::span(&byte, 1));
  EXPECT_EQ(written.kind, ErrorKind::diskFull);
  EXPECT_EQ(written.reason, "No space left on device");
}

// An open of `path` as `way`, and the failure it ends the run with.
struct OpenFailureRow {
  const char* path;
  OpenWay way;
  ErrorKind kind;
  const char* cause;
};

// Each failure of an open names its cause in the system's words, or in the file system's own
// for what it refuses.
TEST(PosixFileSystemTest, OpenFailuresGiveTheirCause) {
  TempDir dir;
  writeFile("plain.txt", "x");
  writeFile("CALLERS.LOG", "x");
  std::filesystem::create_directory("LIST.DAT");
  ASSERT_EQ(::mkfifo("PIPE.LOG", 0600), 0);
  ASSERT_EQ(::symlink("nowhere/HOST.DAT", "DANGLING.DAT"), 0);
  ASSERT_EQ(::symlink("CALLERS.LOG", "2.DAT"), 0);
  auto fs = makeSystemFileSystem();
  fs->protectInput("CALLERS.LOG");
  const OpenFailureRow rows[] = {
      {"NONE.TXT", OpenWay::textInput, ErrorKind::fileNotFound,
       "cannot open NONE.TXT for reading: No such file or directory"},
      {"NODIR\\A.DAT", OpenWay::recordFile, ErrorKind::pathNotFound,
       "cannot open NODIR\\A.DAT for reading: No such file or directory"},
      {"plain.txt\\USERS.DAT", OpenWay::recordFile, ErrorKind::pathNotFound,
       "cannot open plain.txt\\USERS.DAT for reading: Not a directory"},
      {"LIST.DAT", OpenWay::textInput, ErrorKind::pathFileAccessError,
       "cannot open LIST.DAT for reading: Is a directory"},
      {"LIST.DAT", OpenWay::textOutput, ErrorKind::pathFileAccessError,
       "cannot open LIST.DAT for writing: Is a directory"},
      {"PIPE.LOG", OpenWay::textInput, ErrorKind::pathFileAccessError,
       "cannot open PIPE.LOG for reading: not a regular file"},
      {"DANGLING.DAT", OpenWay::textOutput, ErrorKind::pathFileAccessError,
       "cannot open DANGLING.DAT for writing: a symbolic link to a file that does not exist"},
      {"2.DAT", OpenWay::textOutput, ErrorKind::pathFileAccessError,
       "cannot open 2.DAT for writing: the same file as one this run reads or has written"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + (row.way == OpenWay::textOutput ? " written" : " read"));
    EXPECT_RUN_ERROR_CAUSE((void)openFile(*fs, row.path, row.way, Location::unknown), row.kind,
                           Location::unknown, row.cause);
  }
}

// With no descriptor left, each way of opening fails as DOS did with too many open files: a
// text input "File not found", a text output "Too many files", a record file "Path/File
// access error". A run can never meet it at a text input (each is opened alone, and the
// program could not have started without a descriptor to spare), so it is arranged here.
TEST(PosixFileSystemTest, TooManyOpenFilesByWayOfOpening) {
  TempDir dir;
  writeFile("CALLERS.LOG", "x");
  writeFile("MCONF.DAT", "x");
  auto fs = makeSystemFileSystem();
  const OpenFailureRow rows[] = {
      {"CALLERS.LOG", OpenWay::textInput, ErrorKind::fileNotFound,
       "cannot open CALLERS.LOG for reading: Too many open files"},
      {"1.DAT", OpenWay::textOutput, ErrorKind::tooManyFiles,
       "cannot open 1.DAT for writing: Too many open files"},
      {"MCONF.DAT", OpenWay::recordFile, ErrorKind::pathFileAccessError,
       "cannot open MCONF.DAT for reading: Too many open files"},
  };
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    // The same way of opening once with descriptors to spare, so that nothing on its way (the
    // sanitizers' checks among them) needs one of its own the first time while none is left.
    (void)openFile(*fs, row.way == OpenWay::textOutput ? "SPARE.DAT" : row.path, row.way,
                   Location::unknown)
        ->close();
    // The lowest free descriptor becomes the limit: no open can get one.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    std::optional<RunError> error;
    try {
      (void)openFile(*fs, row.path, row.way, Location::unknown);
    } catch (const RunError& raised) {
      error = raised;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(error.has_value()) << "the open succeeded";
    EXPECT_EQ(error->kind(), row.kind);
    EXPECT_EQ(error->cause().text(), row.cause);
  }
  EXPECT_FALSE(fileExists("1.DAT"));
}

// The check predicts an output's open without making it: the prediction for each way a path
// can be wrong is the failure that the open itself then gives.
TEST(PosixFileSystemTest, ThePredictionOfAnOutputsOpenIsItsFailure) {
  TempDir dir;
  writeFile("FILE", "f");
  writeFile("LISTS/1.DAT", "one");
  std::filesystem::create_directory("MSGALL.BBS");
  ASSERT_EQ(::symlink("GONE", "LINK.DAT"), 0);
  const struct {
    const char* dosPath;
    ErrorKind expected;
  } rows[] = {
      {"LISTS\\2.DAT", ErrorKind::none},               // a new file
      {"lists\\1.dat", ErrorKind::none},               // an existing one
      {"FILE\\1.DAT", ErrorKind::pathNotFound},        // the directory part is a file
      {"NODIR\\1.DAT", ErrorKind::pathNotFound},       // no directory part
      {"MSGALL.BBS", ErrorKind::pathFileAccessError},  // a directory
      {"LINK.DAT", ErrorKind::pathFileAccessError},    // a link to nothing
  };
  auto fs = makeSystemFileSystem();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dosPath);
    EXPECT_EQ(fs->predictOpen(row.dosPath, OpenWay::textOutput).failure.kind, row.expected);
    EXPECT_EQ(fs->open(row.dosPath, OpenWay::textOutput).failure.kind, row.expected);
  }
  EXPECT_FALSE(fileExists("GONE"));
}

}  // namespace
}  // namespace kelvanir
