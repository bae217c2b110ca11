#include "io/files.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

TEST(FilesTest, BadFileNames) {
  const struct {
    std::string path;
    bool bad;
  } rows[] = {
      {"USERS.DAT", false},
      {"C:\\BBS\\USERS.DAT", false},
      {"c:USERS.DAT", false},
      {"BBS\\DATA\\MCONF.DAT", false},
      {"..\\BBS\\MSGALL.BBS", false},
      {"\xC4\xC5.DAT", false},
      {"BB:S\\USERS.DAT", true},
      {"1:USERS.DAT", true},
      {"C:\\B:\\X", true},
      {"A\"B", true},
      {"A+B", true},
      {"A,B", true},
      {"A;B", true},
      {"A<B", true},
      {"A=B", true},
      {"A>B", true},
      {"A[B", true},
      {"A]B", true},
      {"A|B", true},
      {"A*B", true},
      {"A?B", true},
      {"A\tB", true},
      {std::string("A\0B", 3), true},
      {"A\x1F"
       "B",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(isBadFileName(row.path), row.bad);
  }
}

TEST(FilesTest, BadFileNameIsReportedBeforeAnythingIsOpened) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  EXPECT_RUN_ERROR(openFile(*fs, "OUT|X.DAT", OpenWay::textOutput, Location::createScreen),
                   ErrorKind::badFileName, Location::createScreen);
  EXPECT_FALSE(testing::fileExists("OUT|X.DAT"));
  EXPECT_FALSE(testing::fileExists("OUT|X.DAT"));
}

}  // namespace
}  // namespace kelvanir
