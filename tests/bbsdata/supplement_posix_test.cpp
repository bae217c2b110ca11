// USERS.SUP opened anew for every flag of a scan, on POSIX, where FIFOs are made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "bbsdata/supplement.h"
#include "io/system_platform.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

// Every read opens USERS.SUP again, so whatever is under its name at that moment is what is
// read, or refused: a file that another program put there between two reads of a scan, or
// removed, as at the scan's first read.
TEST(SupplementTest, EachReadTakesWhatIsUnderTheNameThen) {
  const SupplementLayout layout{2, 0};
  const std::string first = testing::SupplementBuilder(1, 2, 0).access(1, 1, 7).bytes();
  const std::string second = testing::SupplementBuilder(1, 2, 0).access(1, 1, 9).bytes();
  const struct {
    const char* name;
    std::function<void()> change;
    std::optional<std::int16_t> flag;  // nothing: refused
    const char* cause;
  } rows[] = {
      {"another file",
       [&] {
         testing::writeFile("USERS.SUP.NEW", second);
         std::filesystem::rename("USERS.SUP.NEW", "USERS.SUP");
       },
       9, ""},
      {"removed: created empty", [] { std::filesystem::remove("USERS.SUP"); }, 0, ""},
      {"a FIFO",
       [] {
         std::filesystem::remove("USERS.SUP");
         ASSERT_EQ(::mkfifo("USERS.SUP", 0600), 0);
       },
       std::nullopt, "cannot open USERS.SUP for reading: not a regular file"},
      {"a directory",
       [] {
         std::filesystem::remove("USERS.SUP");
         std::filesystem::create_directory("USERS.SUP");
       },
       std::nullopt, "cannot open USERS.SUP for reading: Is a directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    testing::writeFile("USERS.SUP", first);
    auto fs = makeSystemFileSystem();
    SupplementFile scan(*fs, "", layout);
    EXPECT_EQ(scan.readAccessFlag(1, 1), 7);
    EXPECT_EQ(scan.readAccessFlag(1, 1), 7);
    row.change();
    if (row.flag) {
      EXPECT_EQ(scan.readAccessFlag(1, 1), *row.flag);
      continue;
    }
    try {
      (void)scan.readAccessFlag(1, 1);
      ADD_FAILURE() << "not refused";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::pathFileAccessError);
      EXPECT_EQ(error.location(), Location::openSupplement);
      EXPECT_EQ(error.cause().text(), row.cause);
    }
  }
}

}  // namespace
}  // namespace kelvanir
