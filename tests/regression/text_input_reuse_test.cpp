// Reading lines into one reused text gives exactly the lines read one by one: a shorter line
// after a longer one keeps none of its bytes, and the end and the string limit fail alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/system_platform.h"
#include "io/text_input.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::TempDir;
using testing::writeFile;

TextInput openInput(FileSystem& fs, std::size_t blockSize) {
  auto opened = fs.open("IN.TXT", OpenWay::textInput);
  return TextInput(std::move(opened.value), Location::readCallerLog, blockSize);
}

TEST(TextInputReuseRegressionTest, ReusedLineMatchesLinesReadOneByOne) {
  TempDir dir;
  constexpr char kLog[] = "MARY JONES logged on at 10:45\r\nab\r\n\r\nx\ny\r\rlong\0er line\r\n";
  const std::string bytes =
      std::string(kLog, sizeof kLog - 1) + "a line that ends the data without a line end";
  writeFile("IN.TXT", bytes);
  auto fs = makeSystemFileSystem();
  for (const std::size_t blockSize : {1, 2, 3, 7, 8, 9, 64, 65536}) {
    SCOPED_TRACE(blockSize);
    TextInput byValue = openInput(*fs, blockSize);
    TextInput reused = openInput(*fs, blockSize);
    std::vector<std::string> expected;
    std::vector<std::string> got;
    Text line = "stale bytes from before";
    while (!byValue.atEndOfText()) expected.push_back(byValue.readTextLine());
    while (!reused.atEndOfText()) {
      reused.readTextLine(line);
      got.push_back(line);
    }
    EXPECT_EQ(got, expected);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(expected[5], "longer line");
    EXPECT_RUN_ERROR(reused.readTextLine(line), ErrorKind::inputPastEndOfFile,
                     Location::readCallerLog);
  }
}

TEST(TextInputReuseRegressionTest, ReusedLineOverTheLimitIsOutOfStringSpace) {
  TempDir dir;
  writeFile("IN.TXT", "short\r\n" + std::string(32768, 'x') + "\r\n");
  auto fs = makeSystemFileSystem();
  TextInput input = openInput(*fs, 4096);
  Text line;
  input.readTextLine(line);
  EXPECT_EQ(line, "short");
  EXPECT_RUN_ERROR(input.readTextLine(line), ErrorKind::outOfStringSpace, Location::readCallerLog);
}

}  // namespace
}  // namespace kelvanir
