// Path lookup keeps giving the same system path when the whole DOS path exists as written:
// doubled separators still collapse, and "." and ".." components stay as written.
#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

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

}  // namespace
}  // namespace kelvanir
