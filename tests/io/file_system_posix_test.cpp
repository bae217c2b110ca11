// DOS paths on a case-sensitive file system, and system errors by way of opening.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

TEST(PosixFileSystemTest, FullDiskIsDiskFull) {
  TempDir dir;
  ASSERT_EQ(::symlink("/dev/full", "FULL.BBS"), 0);
  auto fs = makeSystemFileSystem();
  auto opened = fs->open("FULL.BBS", OpenWay::textOutput);
  ASSERT_TRUE(opened.ok());
  const std::uint8_t byte = 'x';
  EXPECT_EQ(opened.value->write(std::span(&byte, 1)), ErrorKind::diskFull);
}

}  // namespace
}  // namespace kelvanir
