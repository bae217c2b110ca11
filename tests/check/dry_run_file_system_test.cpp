// The check's file system against the disk: each read of a record file gives what a run would
// read at that moment, and nothing is left open or written.
#include "check/dry_run_file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "io/system_platform.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

#ifdef __linux__
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}
#endif

// A record file read again and again, as the scan reads USERS.SUP, is read from the disk until
// the run would have written it, and from what it wrote after; a missing one reads as the empty
// file a run creates. Its first open is the one recorded.
TEST(DryRunFileSystemTest, EachReadOfARecordFileGivesWhatARunWouldRead) {
  TempDir dir;
  writeFile("USERS.SUP", "ABCDEF");
  auto real = makeSystemFileSystem();
#ifdef __linux__
  const std::size_t descriptors = openDescriptors();
#endif
  {
    DryRunFileSystem files(*real);
    const auto readAt = [&files](const char* path, std::uint64_t offset) {
      std::array<std::uint8_t, 2> out{};
      const OneRead read = files.readOnce(path, offset, out);
      EXPECT_TRUE(read.open.ok());
      EXPECT_TRUE(read.read.ok());
      return std::string(reinterpret_cast<const char*>(out.data()), read.bytes);
    };
    EXPECT_EQ(readAt("USERS.SUP", 0), "AB");
    EXPECT_EQ(readAt("USERS.SUP", 4), "EF");
    EXPECT_EQ(readAt("USERS.SUP", 5), "F");
    ASSERT_EQ(files.openings().size(), 1u);
    EXPECT_EQ(files.openings()[0].outcome, DryRunFileSystem::Outcome::found);
    {
      auto written = files.open("USERS.SUP", OpenWay::textOutput);
      ASSERT_TRUE(written.ok());
      const std::string bytes = "xyz";
      EXPECT_EQ(written.value->write(
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                ErrorKind::none);
      EXPECT_EQ(written.value->close(), ErrorKind::none);
    }
#ifdef __linux__
    // Nothing stays open once the run opens another file.
    EXPECT_EQ(openDescriptors(), descriptors);
#endif
    EXPECT_EQ(readAt("USERS.SUP", 1), "yz");
    EXPECT_EQ(readAt("NEW.SUP", 0), "");
    EXPECT_EQ(readAt("NEW.SUP", 0), "");
    EXPECT_EQ(readAt("USERS.SUP", 0), "xy");
    ASSERT_NE(files.firstOpening("NEW.SUP"), nullptr);
    EXPECT_EQ(files.firstOpening("NEW.SUP")->outcome, DryRunFileSystem::Outcome::wouldCreate);
  }
#ifdef __linux__
  EXPECT_EQ(openDescriptors(), descriptors);
#endif
  EXPECT_EQ(readFile("USERS.SUP"), "ABCDEF");
  EXPECT_FALSE(fileExists("NEW.SUP"));
}

}  // namespace
}  // namespace kelvanir
