#include "driver/fatal_error.h"

#include <gtest/gtest.h>

#include "support/recording_console.h"

namespace kelvanir {
namespace {

TEST(FatalErrorTest, ReportBytes) {
  EXPECT_EQ(reportBytes(RunError(ErrorKind::fileNotFound, Location::openConfiguration)),
            "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  EXPECT_EQ(reportBytes(RunError(ErrorKind::pathFileAccessError, Location::writeScreen)),
            "\r\nPath/File access error in module KLV      at address 1C4A:0538\r\n");
  EXPECT_EQ(reportBytes(RunError(static_cast<ErrorKind>(99), Location::unknown)),
            "\r\nUnprintable error in module KLV      at address 1C4A:0FF0\r\n");
}

TEST(FatalErrorTest, MessagesByNumber) {
  const struct {
    int number;
    const char* message;
  } rows[] = {
      {5, "Illegal function call"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {25, "Device fault"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {1, "Unprintable error"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(errorMessage(static_cast<ErrorKind>(row.number)), row.message);
  }
}

TEST(FatalErrorTest, KeyPromptOnlyWhenBothStreamsAreTerminals) {
  const RunError error(ErrorKind::diskFull, Location::writeScreen);
  const std::string report = reportBytes(error);
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    testing::RecordingConsole console;
    console.interactive = interactive;
    fatalError(console, error);
    EXPECT_EQ(console.report,
              interactive ? report + "\r\nHit any key to return to system\r\n" : report);
    EXPECT_EQ(console.keyWaits, interactive ? 1 : 0);
    EXPECT_EQ(console.defaultsRestored, 1);
  }
}

}  // namespace
}  // namespace kelvanir
