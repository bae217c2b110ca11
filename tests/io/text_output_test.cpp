/*
 * Checks that TextOutput puts exactly the given bytes into a file and loses no failure on the way.
 * The first tests write to real files and read them back after the close, or after the output was
 * destroyed by an exception. The last runs the same calls over a FailingFileSystem that refuses a
 * write or the close.
 */
#include "io/text_output.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(TextOutputTest, WritesBytesExactly) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  TextOutput out = createTextOutput(*fs, "OUT.TXT", Location::createScreen, Location::writeScreen);
  out.writeText("AB");
  out.writeTextLine("C");
  out.writeTextLine("");
  // Control bytes inside a text go out as they are: no line end is added or changed, and neither
  // the NUL nor byte 26 ends the text.
  out.writeText(std::string("\0\r\n\x1A\xFF", 5));
  out.close();
  EXPECT_EQ(readFile("OUT.TXT"), std::string("ABC\r\n\r\n\0\r\n\x1A\xFF", 12));
}

TEST(TextOutputTest, CreatingEmptiesAnExistingFile) {
  TempDir dir;
  writeFile("OUT.TXT", "old content");
  auto fs = makeSystemFileSystem();
  // Nothing is written before the close, so it is the creation that empties the file.
  createTextOutput(*fs, "OUT.TXT", Location::createScreen, Location::writeScreen).close();
  EXPECT_EQ(readFile("OUT.TXT"), "");
}

TEST(TextOutputTest, LargeOutputIsComplete) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  std::string expected;
  {
    TextOutput out =
        createTextOutput(*fs, "OUT.TXT", Location::createScreen, Location::writeScreen);
    // Gives about 290,000 bytes, several times the 64 KiB buffer. The changing line lengths let
    // the buffer fill up at different places within a line.
    for (int i = 0; i < 5000; ++i) {
      const std::string line =
          "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
      out.writeTextLine(line);
      expected += line + "\r\n";
    }
    out.close();
  }
  EXPECT_EQ(readFile("OUT.TXT"), expected);
}

TEST(TextOutputTest, WhatWasWrittenIsKeptWhenTheRunFailsMidway) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  try {
    TextOutput out =
        createTextOutput(*fs, "OUT.TXT", Location::createScreen, Location::writeScreen);
    out.writeTextLine("first");
    // Leaves the block without a close, so out is destroyed by stack unwinding; the pending line
    // must reach the file by then.
    throw RunError(ErrorKind::illegalFunctionCall, Location::composeTitle);
  } catch (const RunError&) {
  }
  EXPECT_EQ(readFile("OUT.TXT"), "first\r\n");
}

// Whichever step of an output fails (a write at the close, a write when the buffer is full
// part way through, the close itself), the run ends with its failure at the writer's location;
// none is lost.
TEST(TextOutputTest, EveryFailureIsReportedAtTheWritersLocation) {
  const std::string line(99, 'x');  // 101 bytes with its line end
  // At 101 bytes a line, 700 lines are 70,700 bytes, more than the 65,536 of the buffer, so a
  // write happens before the close. Ten lines are 1,010 bytes: they stay in the buffer and pass
  // the limit of 1000 only at the close.
  const struct {
    const char* name;
    // The lambdas in the table capture nothing, which lets them convert to this plain function
    // pointer.
    void (*arrange)(testing::FailingFileSystem&);
    int lines;  // written before the close
    bool failsBeforeClose;
    ErrorKind kind;
  } rows[] = {
      {"every write fails", [](auto& fs) { fs.failWrite["OUT.TXT"] = ErrorKind::diskFull; }, 1,
       false, ErrorKind::diskFull},
      // More than the 64 KiB buffer: the full buffer's write fails, a later small one would fit.
      {"the full buffer does not fit", [](auto& fs) { fs.failWriteBeyond["OUT.TXT"] = 1000; }, 700,
       true, ErrorKind::diskFull},
      {"what is pending at the close does not fit",
       [](auto& fs) { fs.failWriteBeyond["OUT.TXT"] = 1000; }, 10, false, ErrorKind::diskFull},
      {"the close fails", [](auto& fs) { fs.failClose["OUT.TXT"] = ErrorKind::deviceIoError; }, 1,
       false, ErrorKind::deviceIoError},
      {"the close of an output with nothing written fails",
       [](auto& fs) { fs.failClose["OUT.TXT"] = ErrorKind::deviceFault; }, 0, false,
       ErrorKind::deviceFault},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto real = makeSystemFileSystem();
    // Works on top of the real file system by reference, so real is declared first and outlives
    // it.
    testing::FailingFileSystem fs(*real);
    row.arrange(fs);
    TextOutput out = createTextOutput(fs, "OUT.TXT", Location::createScreen, Location::writeScreen);
    const auto writeLines = [&] {
      for (int i = 0; i < row.lines; ++i) out.writeTextLine(line);
    };
    if (row.failsBeforeClose) {
      EXPECT_RUN_ERROR(writeLines(), row.kind, Location::writeScreen);
    } else {
      writeLines();
      EXPECT_RUN_ERROR(out.close(), row.kind, Location::writeScreen);
    }
  }
}

}  // namespace
}  // namespace kelvanir
