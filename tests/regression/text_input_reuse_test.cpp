// Reading lines as views gives exactly the lines read one by one, whether a line lies within
// the read block or not: a shorter line after a longer one keeps none of its bytes, and the end
// and the string limit fail alike.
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
  return TextInput(std::move(opened.value), "IN.TXT", Location::readCallerLog, blockSize);
}

TEST(TextInputReuseRegressionTest, ViewedLinesMatchLinesReadOneByOne) {
  TempDir dir;
  constexpr char kLog[] = "MARY JONES logged on at 10:45\r\nab\r\n\r\nx\ny\r\rlong\0er line\r\n";
  const std::string bytes =
      std::string(kLog, sizeof kLog - 1) + "a line that ends the data without a line end";
  writeFile("IN.TXT", bytes);
  auto fs = makeSystemFileSystem();
  for (const std::size_t blockSize : {1, 2, 3, 7, 8, 9, 64, 65536}) {
    SCOPED_TRACE(blockSize);
    TextInput byValue = openInput(*fs, blockSize);
    TextInput viewed = openInput(*fs, blockSize);
    std::vector<std::string> expected;
    std::vector<std::string> got;
    while (!byValue.atEndOfText()) expected.push_back(byValue.readTextLine());
    while (!viewed.atEndOfText()) got.emplace_back(viewed.readTextLineView());
    EXPECT_EQ(got, expected);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(expected[5], "longer line");
    EXPECT_RUN_ERROR(viewed.readTextLineView(), ErrorKind::inputPastEndOfFile,
                     Location::readCallerLog);
  }
}

TEST(TextInputReuseRegressionTest, ViewedLineOverTheLimitIsOutOfStringSpace) {
  TempDir dir;
  const std::string atLimit(32767, 'y');
  writeFile("IN.TXT", "short\r\n" + atLimit + "\r\n" + std::string(32768, 'x') + "\r\n");
  auto fs = makeSystemFileSystem();
  for (const std::size_t blockSize : {4096, 65536, 131072}) {
    SCOPED_TRACE(blockSize);
    TextInput input = openInput(*fs, blockSize);
    EXPECT_EQ(input.readTextLineView(), "short");
    EXPECT_EQ(input.readTextLineView(), atLimit);
    EXPECT_RUN_ERROR(input.readTextLineView(), ErrorKind::outOfStringSpace,
                     Location::readCallerLog);
  }
}

}  // namespace
}  // namespace kelvanir
