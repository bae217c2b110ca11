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
  EXPECT_EQ(reportBytes(RunError(ErrorKind::unprintable, Location::unknown)),
            "\r\nUnprintable error in module KLV      at address 1C4A:0FF0\r\n");
}

TEST(FatalErrorTest, MessageOfEveryKind) {
  const struct {
    ErrorKind kind;
    const char* message;
  } rows[] = {
      {ErrorKind::illegalFunctionCall, "Illegal function call"},
      {ErrorKind::outOfMemory, "Out of memory"},
      {ErrorKind::outOfStringSpace, "Out of string space"},
      {ErrorKind::deviceFault, "Device fault"},
      {ErrorKind::fileNotFound, "File not found"},
      {ErrorKind::deviceIoError, "Device I/O error"},
      {ErrorKind::diskFull, "Disk full"},
      {ErrorKind::inputPastEndOfFile, "Input past end of file"},
      {ErrorKind::badRecordNumber, "Bad record number"},
      {ErrorKind::badFileName, "Bad file name"},
      {ErrorKind::tooManyFiles, "Too many files"},
      {ErrorKind::permissionDenied, "Permission denied"},
      {ErrorKind::diskNotReady, "Disk not ready"},
      {ErrorKind::diskMediaError, "Disk-media error"},
      {ErrorKind::pathFileAccessError, "Path/File access error"},
      {ErrorKind::pathNotFound, "Path not found"},
      {ErrorKind::unprintable, "Unprintable error"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(errorMessage(row.kind), row.message);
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
