// The display screen holds one page of entries at a time, yet a list that cannot be read to its
// end still ends the run before any page of its network is written.
#include "screen/display_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/system_platform.h"
#include "lists/list_entry.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(DisplayScreenTest, AListUnreadableBeyondItsFirstBlockWritesNoPageOfItsNetwork) {
  TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  Configuration configuration;
  configuration.settings.pageTail = "@END@";
  configuration.networks = {{"A", "First network"}, {"B", "Second network"}};
  writeFile("1.DAT", crlfLines({formatListEntry("Chatter", 1, 0)}));
  // 3,000 lines of 44 bytes: the first page lies in the first read block, the failure in the
  // second.
  std::vector<std::string> lines;
  for (int c = 2; c <= 3001; ++c) lines.push_back(formatListEntry("Conference", c, 0));
  writeFile("2.DAT", crlfLines(lines));
  fs.failReadFrom["2.DAT"] = 100000;
  EXPECT_RUN_ERROR(writeDisplayScreen(fs, configuration, 102), ErrorKind::deviceIoError,
                   Location::readListForScreen);
  const std::string screen = readFile("MSGALL.BBS");
  EXPECT_EQ(occurrences(screen, "@END@\r\n"), 1u);
  EXPECT_EQ(screen.substr(screen.size() - 7), "@END@\r\n");
  EXPECT_EQ(occurrences(screen, "Second network"), 0u);
}

}  // namespace
}  // namespace kelvanir
