/*
 * Checks how DOS file names are screened before an open and how failures are put into words. A
 * name first passes through isBadFileName, and openFile turns a bad one into a badFileName error
 * at the location its caller passed, with a cause naming the offending byte. Failures of later
 * steps get their text from openCause, stepCause and renameCause, which are called directly here
 * with prepared failures, so those sentences are checked without touching a disk.
 */
#include "io/files.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

TEST(FilesTest, BadFileNames) {
  // A colon is accepted just as the second character after a letter: "c:USERS.DAT" passes, while
  // "1:USERS.DAT" and the second colon of "C:\\B:\\X" do not. Bytes above 127 pass. The literal
  // with \x1F is split because the B after it would otherwise be read as a third hex digit.
  const struct {
    // A std::string keeps its length, so the row built from "A\0B" with count 3 holds the NUL; a
    // plain C string would end after the A.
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
  // A successful text output would have left a file of this name, so its absence shows that the
  // refusal came before any creation.
  EXPECT_FALSE(testing::fileExists("OUT|X.DAT"));
  EXPECT_FALSE(testing::fileExists("OUT|X.DAT"));
}

TEST(FilesTest, BadFileNameCauseNamesTheByte) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  // The cause repeats the whole path, then quotes a printable byte but gives a control byte in
  // decimal: tab is 9 and \x1F is 31. A colon has its own wording because it is allowed in one
  // place.
  const struct {
    std::string path;
    OpenWay way;
    const char* cause;
  } rows[] = {
      {"BBS|DATA\\USERS.DAT", OpenWay::recordFile,
       "cannot open BBS|DATA\\USERS.DAT for reading: the name holds \"|\", which a file name "
       "cannot hold"},
      {"OUT*.DAT", OpenWay::textOutput,
       "cannot open OUT*.DAT for writing: the name holds \"*\", which a file name cannot hold"},
      {"LOG\tDIR\\CALLERS.LOG", OpenWay::textInput,
       "cannot open LOG\tDIR\\CALLERS.LOG for reading: the name holds the control byte 9"},
      {"A\x1F.DAT", OpenWay::textInput,
       "cannot open A\x1F.DAT for reading: the name holds the control byte 31"},
      {"BB:S\\USERS.DAT", OpenWay::recordFile,
       "cannot open BB:S\\USERS.DAT for reading: the name holds \":\" other than right after a "
       "drive letter at its start"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_RUN_ERROR_CAUSE((void)openFile(*fs, row.path, row.way, Location::openUsers),
                           ErrorKind::badFileName, Location::openUsers, row.cause);
  }
}

TEST(FilesTest, CausesOfEachStep) {
  const Failure denied(ErrorKind::pathFileAccessError, "Permission denied");
  // This failure has a kind but no words, so the cause falls back on the text of the kind: the
  // write row ends in "Disk full", where the others end in "Permission denied".
  const Failure wordless(ErrorKind::diskFull);
  const struct {
    const char* name;
    ErrorCause cause;
    const char* text;
  } rows[] = {
      {"open for reading", openCause("BBS/DATA/USERS.SUP", OpenWay::recordFile, denied),
       "cannot open BBS/DATA/USERS.SUP for reading: Permission denied"},
      {"open a text input", openCause("KELVAN.CFG", OpenWay::textInput, denied),
       "cannot open KELVAN.CFG for reading: Permission denied"},
      {"open for writing", openCause("1.DAT", OpenWay::textOutput, denied),
       "cannot open 1.DAT for writing: Permission denied"},
      {"read", stepCause(FileStep::read, "MCONF.DAT", denied),
       "cannot read MCONF.DAT: Permission denied"},
      {"length", stepCause(FileStep::length, "FAREA.DAT", denied),
       "cannot find the length of FAREA.DAT: Permission denied"},
      {"write without words of its own", stepCause(FileStep::write, "MSGALL.BBS", wordless),
       "cannot write MSGALL.BBS: Disk full"},
      {"close", stepCause(FileStep::close, "2.DAT", denied),
       "cannot close 2.DAT: Permission denied"},
      {"remove", stepCause(FileStep::remove, "1.DAT", denied),
       "cannot remove 1.DAT: Permission denied"},
      {"rename", renameCause("1.BAK", "1.DAT", denied),
       "cannot rename 1.BAK to 1.DAT: Permission denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.cause.text(), row.text);
  }
}

}  // namespace
}  // namespace kelvanir
