// Path lookup keeps giving the same system path when the whole DOS path exists as written:
// doubled separators still collapse, and "." and ".." components stay as written. Opening a
// file, which tries the path as written before the lookup, finds the file the lookup finds.
#include <gtest/gtest.h>

#include <vector>

#include "io/files.h"
#include "io/system_platform.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::TempDir;
using testing::writeFile;

TEST(PathLookupRegressionTest, ExistingPathsResolveAsTheComponentWalkDoes) {
  TempDir dir;
  writeFile("BBS/Data/mconf.dat", "m");
  const struct {
    const char* dosPath;
    const char* expected;
  } rows[] = {
      {"BBS\\Data\\mconf.dat", "BBS/Data/mconf.dat"},
      {"BBS\\\\Data\\mconf.dat", "BBS/Data/mconf.dat"},  // exact, but the separator is doubled
      {"bbs\\\\data\\MCONF.DAT", "BBS/Data/mconf.dat"},
      {"BBS\\..\\BBS\\Data\\mconf.dat", "BBS/../BBS/Data/mconf.dat"},
      {".\\BBS\\.\\Data\\mconf.dat", "./BBS/./Data/mconf.dat"},
      {"BBS\\Data\\", "BBS/Data/"},
      {"bbs\\data\\", "BBS/Data/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dosPath);
    EXPECT_EQ(systemPath(row.dosPath), row.expected);
  }
}

TEST(PathLookupRegressionTest, OpeningFindsTheFileTheLookupFinds) {
  TempDir dir;
  writeFile("BBS/Data/mconf.dat", "mconf");
  writeFile("Both/USERS.SUP", "upper");
  writeFile("Both/users.sup", "lower");
  writeFile("Both/Users.Dat", "mixed");
  auto fs = makeSystemFileSystem();
  const struct {
    const char* dosPath;
    const char* content;
  } rows[] = {
      {"BBS\\Data\\mconf.dat", "mconf"},   {"bbs\\data\\MCONF.DAT", "mconf"},
      {"BBS\\\\Data\\mconf.dat", "mconf"}, {"BBS\\..\\BBS\\Data\\mconf.dat", "mconf"},
      {"Both\\users.sup", "lower"},        {"Both\\USERS.SUP", "upper"},
      {"Both\\Users.Sup", "upper"},        {"Both\\USERS.DAT", "mixed"},
  };
  for (const OpenWay way : {OpenWay::textInput, OpenWay::recordFile}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.dosPath);
      auto file = openFile(*fs, row.dosPath, way, Location::openSupplement);
      std::vector<std::uint8_t> bytes(16);
      const auto read = file->readAt(0, bytes);
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(read.value)),
                row.content);
      EXPECT_EQ(file->close(), ErrorKind::none);
    }
  }
  // Found by case, so nothing was created beside them.
  EXPECT_FALSE(fileExists("Both/USERS.DAT"));
  EXPECT_FALSE(fileExists("Both/Users.sup"));
}

}  // namespace
}  // namespace kelvanir
