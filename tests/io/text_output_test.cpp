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
  out.writeText(std::string("\0\r\n\x1A\xFF", 5));
  out.close();
  EXPECT_EQ(readFile("OUT.TXT"), std::string("ABC\r\n\r\n\0\r\n\x1A\xFF", 12));
}

TEST(TextOutputTest, CreatingEmptiesAnExistingFile) {
  TempDir dir;
  writeFile("OUT.TXT", "old content");
  auto fs = makeSystemFileSystem();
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
    throw RunError(ErrorKind::illegalFunctionCall, Location::composeTitle);
  } catch (const RunError&) {
  }
  EXPECT_EQ(readFile("OUT.TXT"), "first\r\n");
}

TEST(TextOutputTest, FailedWriteIsReportedAtTheWritersLocation) {
  TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  fs.failWrite["OUT.TXT"] = ErrorKind::diskFull;
  TextOutput out = createTextOutput(fs, "OUT.TXT", Location::createScreen, Location::writeScreen);
  out.writeTextLine("x");
  EXPECT_RUN_ERROR(out.close(), ErrorKind::diskFull, Location::writeScreen);
}

}  // namespace
}  // namespace kelvanir
