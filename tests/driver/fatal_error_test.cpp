/*
 * Checks the texts of a fatal error and the order in which they reach the console. A RunError
 * carries a kind, a location and perhaps a cause: the report is built from the first two, the
 * cause line from the cause or, without one, from the kind's message. The texts are compared
 * directly, and fatalError is also run against a recording console that keeps what it was given.
 * Causes are checked for both output character sets, since bytes outside ASCII are shown
 * differently on each.
 */
#include "driver/fatal_error.h"

#include <gtest/gtest.h>

#include "support/recording_console.h"

namespace kelvanir {
namespace {

// The message follows the kind and the address follows the location; the module field keeps its
// padding whatever the message's length. The line end in front starts the report on a fresh line.
TEST(FatalErrorTest, ReportBytes) {
  EXPECT_EQ(ReportText(RunError(ErrorKind::fileNotFound, Location::openConfiguration)).view(),
            "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  EXPECT_EQ(ReportText(RunError(ErrorKind::pathFileAccessError, Location::writeScreen)).view(),
            "\r\nPath/File access error in module KLV      at address 1C4A:0538\r\n");
  EXPECT_EQ(ReportText(RunError(ErrorKind::unprintable, Location::unknown)).view(),
            "\r\nUnprintable error in module KLV      at address 1C4A:0FF0\r\n");
}

// The table is written out by hand, so a kind added later is checked only once it has a row here.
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
  const RunError error(ErrorKind::diskFull, Location::writeScreen,
                       systemCause("write", "MSGALL.BBS", "", "No space left on device"));
  // Copied into a string, because the ReportText it views is a temporary that ends with this
  // statement.
  const std::string report(ReportText(error).view());
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive);
    // A new console for each pass, so that the counts below start from nothing.
    testing::RecordingConsole console;
    console.interactive = interactive;
    fatalError(console, error, OutputCharset::other, "");
    // Without a terminal the report stands alone; with one, the prompt and the line end after the
    // key are added to the same recorded text.
    EXPECT_EQ(console.report,
              interactive ? report + "\r\nHit any key to return to system\r\n" : report);
    // The cause comes right after the report, before the key prompt.
    EXPECT_EQ(console.cause, "kelvanir: cannot write MSGALL.BBS: No space left on device");
    // The recorder notes how much report text had arrived when the cause came. The length of the
    // bare report proves that the prompt was still to follow.
    EXPECT_EQ(console.reportBeforeCause, report.size());
    EXPECT_EQ(console.keyWaits, interactive ? 1 : 0);
    // The default attributes are put back once in both cases, whether or not a key was awaited.
    EXPECT_EQ(console.defaultsRestored, 1);
  }
}

// The line is the same on every output for ASCII; what differs is shown in the rows below.
TEST(FatalErrorTest, CauseLine) {
  // Must stay longer than the D's the last row expects. There "cannot open " takes 12 characters
  // and the dots 3, so kCapacity - 15 are left for the path; the "kelvanir: " in front is not
  // counted in the capacity.
  const std::string longPath(600, 'D');
  const struct {
    const char* name;
    RunError error;
    std::string line;
  } rows[] = {
      {"a system failure",
       RunError(ErrorKind::pathFileAccessError, Location::openSupplement,
                systemCause("open", "BBS/DATA/USERS.SUP", " for reading", "Permission denied")),
       "kelvanir: cannot open BBS/DATA/USERS.SUP for reading: Permission denied"},
      {"a failure of content",
       RunError(ErrorKind::illegalFunctionCall, Location::composeTitle,
                contentCause("KELVAN.CFG", "line 17",
                             "Title 1 has 82 characters, at most 81 can be centred")),
       "kelvanir: KELVAN.CFG line 17: Title 1 has 82 characters, at most 81 can be centred"},
      {"memory", memoryError(), "kelvanir: memory ran out"},
      {"control bytes of a path made visible",
       RunError(ErrorKind::badFileName, Location::openFileAreas,
                systemCause("open", "bbs\tdata\n\x1B[2J\x7F\\FAREA.DAT", " for reading",
                            "the name holds the control byte 9")),
       "kelvanir: cannot open bbs<09>data<0A><1B>[2J<7F>\\FAREA.DAT for reading: the name holds "
       "the control byte 9"},
      {"no cause known", RunError(ErrorKind::diskFull, Location::unknown), "kelvanir: Disk full"},
      {"cut at its capacity",
       RunError(ErrorKind::pathNotFound, Location::openUsers,
                systemCause("open", longPath, " for reading", "No such file or directory")),
       "kelvanir: cannot open " + std::string(ErrorCause::kCapacity - 15, 'D') + "..."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The expected lines are plain ASCII, with control bytes written as hex in angle brackets (a
    // tab becomes <09>), so one text serves both character sets.
    for (const OutputCharset output : {OutputCharset::other, OutputCharset::utf8}) {
      EXPECT_EQ(CauseLine(row.error, output).view(), row.line);
      testing::RecordingConsole console;
      // Goes through fatalError too, so that the console is shown to receive the same line that
      // CauseLine builds.
      fatalError(console, row.error, output, "");
      EXPECT_EQ(console.cause, row.line);
    }
  }
}

// The path is the board's (code page 437), the reason the system's (UTF-8 at best): each part
// is shown by its own rule, on each kind of output.
TEST(FatalErrorTest, CauseLineShowsEachPartByItsSource) {
  // Byte C3 shows why the source matters. From the system it is half a UTF-8 character and appears
  // as <C3> on both outputs; from the board it is a complete code page 437 character, which UTF-8
  // output shows as the three bytes E2 94 9C.
  const struct {
    const char* name;
    RunError error;
    // On other output each byte above ASCII becomes hex, even where the system's words are valid
    // UTF-8: C3 BC turns into <C3><BC>.
    std::string other;
    // UTF-8 output converts the board's bytes, so 9B becomes C2 A2, and passes the system's valid
    // characters through. The bidirectional override stays in hex, because it would reorder the
    // text shown after it.
    std::string utf8;
  } rows[] = {
      {"a path with a C1 byte and code page 437 letters, ASCII words",
       RunError(ErrorKind::fileNotFound, Location::openCallerLog,
                systemCause("open", "LOGS\x9B\x32J\x81\\CALLERS.LOG", " for reading",
                            "No such file or directory")),
       "kelvanir: cannot open LOGS<9B>2J<81>\\CALLERS.LOG for reading: No such file or directory",
       "kelvanir: cannot open LOGS\xC2\xA2"
       "2J\xC3\xBC\\CALLERS.LOG for reading: No such file or directory"},
      {"the system's words in UTF-8, a bidirectional override among them",
       RunError(ErrorKind::pathFileAccessError, Location::openUsers,
                systemCause("open", "USERS.DAT", " for reading",
                            "Zugriff verweigert \xC3\xBC \xE2\x80\xAEtxt")),
       "kelvanir: cannot open USERS.DAT for reading: Zugriff verweigert <C3><BC> <E2><80><AE>txt",
       "kelvanir: cannot open USERS.DAT for reading: Zugriff verweigert \xC3\xBC "
       "<E2><80><AE>txt"},
      {"half a UTF-8 character from the system",
       RunError(ErrorKind::unprintable, Location::unknown,
                ErrorCause{"unexpected failure: ", SystemWords{"caf\xC3"}}),
       "kelvanir: unexpected failure: caf<C3>", "kelvanir: unexpected failure: caf<C3>"},
      {"the same bytes from the board are code page 437",
       RunError(ErrorKind::unprintable, Location::unknown, ErrorCause{"a setting: caf\xC3"}),
       "kelvanir: a setting: caf<C3>", "kelvanir: a setting: caf\xE2\x94\x9C"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The same error is rendered twice, so a difference between the two lines comes from the
    // output's character set alone.
    EXPECT_EQ(CauseLine(row.error, OutputCharset::other).view(), row.other);
    EXPECT_EQ(CauseLine(row.error, OutputCharset::utf8).view(), row.utf8);
  }
}

}  // namespace
}  // namespace kelvanir
