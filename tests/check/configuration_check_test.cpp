// The configuration check end to end: the built program with --check on the sample board and
// on boards with the mistakes sysops make, in a fresh directory each, changing nothing at all.
// Paths in the report are the system's own: the expected texts are written with "/" and read
// with the system's separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "support/records.h"
#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

// The path is fixed when the tests are compiled, so the source tree must still be there when they
// run: the expected report and the fake interpreter are both taken from it, not from the board.
const fs::path kSource = KELVANIR_SOURCE_DIR;

// Turns CR LF into LF in place by dropping the CR of each pair; a CR with no LF after it stays.
// The file must exist already, since its bytes are read first.
void withLfLineEnds(const fs::path& file) {
  Bytes bytes = readFile(file);
  // Each pass erases one byte, so the loop ends, and the search starts again from the front. That
  // also catches a pair formed by the last erasure: "\r\r\n" becomes "\r\n" and then "\n".
  for (std::size_t at; (at = bytes.find("\r\n")) != Bytes::npos;) bytes.erase(at, 1);
  writeFile(file, bytes);
}

// `text` with "/" as the system writes a directory separator.
std::string native(std::string text) {
#ifdef _WIN32
  // Every slash is replaced, not only those in paths: "Path/File access error" would become
  // "Path\File access error" as well. A text that holds such a slash must therefore stay outside
  // this function on Windows, or stand in a row that Windows does not compile.
  std::replace(text.begin(), text.end(), '/', '\\');
#endif
  return text;
}

// The system's words for a missing file and for a missing directory.
#ifdef _WIN32
const std::string kNoFile = "The system cannot find the file specified";
// Windows words a missing directory differently from a missing file, so an expected line has to
// pick the constant that fits what is missing: kNoFile for the log with a blank in its path,
// kNoPath for the ScreenDir that does not exist.
const std::string kNoPath = "The system cannot find the path specified";
#else
const std::string kNoFile = "No such file or directory";
// POSIX reports both cases with the same error text. This copies kNoFile while the globals are
// being initialised, which happens in the order of their definitions within a file, so kNoFile has
// to stay above it.
const std::string kNoPath = kNoFile;
#endif

// Compares the whole report with a stored one, so any change of wording, order or spacing in the
// report needs the stored file changed with it. The three spellings of the option must give the
// same bytes, and the sample board itself must give status 0: the other tests build on a board
// that starts without warnings.
TEST(ConfigurationCheckTest, SampleBoardReport) {
  for (const char* option : {"--check", "/CHECK", "/check"}) {
    SCOPED_TRACE(option);
    const CheckedBoard checked = checkSampleBoard(nullptr, {option});
    EXPECT_EQ(checked.run.exitStatus, 0);
    EXPECT_EQ(checked.run.standardOutput,
              native(readFile(kSource / "tests/check/sample_board.report")));
    // The report belongs to standard output alone; a stray message on the error stream fails here
    // even when the report is right.
    EXPECT_EQ(checked.run.standardError, "");
    EXPECT_EQ(checked.after, checked.before);
  }
}

// Each mistake: the lines the report must hold (whole lines), and the exit status.
TEST(ConfigurationCheckTest, MistakesAreReportedAndNothingChanges) {
  // The verdict of an undisturbed board: one list file for each of the three networks, for the
  // caller named last in the log. The rows with LF line ends expect it too, which shows that such
  // files are read to the same result as CR LF files.
  const std::string lastLine =
      "A run writes 3 list files and a display screen of 3 pages for MARY JONES, unless what "
      "cannot be known before a run ends it first.";
  const struct {
    const char* name;
    // Makes one mistake in a fresh copy of the sample board, given the board's directory. Line
    // numbers passed to replaceConfigurationLine are lines of KELVAN.CFG: 3 to 6 are the
    // directories, 9 is SortFlag, and from 16 on Key and Title alternate.
    std::function<void(const fs::path&)> mistake;
    // The rows use 0 for a report without warnings, 1 when there is a warning but a run still
    // writes its files, and 2 when a run would end with a report of its own.
    int exitStatus;
    // Lines are given without their line ends but with their indentation, which has to match. The
    // report may hold others, and the order in which these appear is not tested.
    std::vector<std::string> lines;
  } rows[] = {
      {"a directory setting without its trailing backslash",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 3, "BBS"); },
       1,
       {"  UserDir \"BBS\": the current directory",
        "    USERS.DAT: not found: a run creates BBSUSERS.DAT empty",
        "  UserDir \"BBS\" names a directory but does not end in a backslash, so a run reads "
        "\"BBSUSERS.DAT\": write \"BBS\\\"",
        "  USERS.DAT is not where the settings say: a run creates BBSUSERS.DAT empty",
        "  no record of USERS.DAT (0 records) contains it: nobody is identified",
        "A run writes 3 list files and a display screen of 3 pages for nobody (no caller is "
        "identified), unless what cannot be known before a run ends it first."}},
      {"a wrong DataDir",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 4, "BBS\\"); },
       1,
       {"    MCONF.DAT: not found: a run creates BBS/MCONF.DAT empty",
        "    FAREA.DAT: not found: a run creates BBS/FAREA.DAT empty",
        "  MCONF.DAT is not where the settings say: a run creates BBS/MCONF.DAT empty",
        "  Key 1 \"Local\" matches no conference of MCONF.DAT"}},
      {"a trailing blank in LogDir",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 5, "BBS\\ "); },
       2,
       {"    CALLERS.LOG: BBS/ CALLERS.LOG: a run ends with \"File not found\" (" + kNoFile + ")",
        "  LogDir \"BBS\\ \" has blanks before or after it, which are part of every path: "
        "write \"BBS\\\"",
        "A run ends with the report: File not found in module KLV      at address 1C4A:0210"}},
      {"KELVAN.CFG with LF line ends",
       [](const fs::path& dir) { withLfLineEnds(dir / "KELVAN.CFG"); },
       0,
       {"  found KELVAN.CFG (215 bytes), line ends LF", lastLine}},
      {"CALLERS.LOG with LF line ends",
       [](const fs::path& dir) { withLfLineEnds(dir / "BBS/CALLERS.LOG"); },
       0,
       {"    CALLERS.LOG: found BBS/CALLERS.LOG (111 bytes), line ends LF",
        "  USERS.DAT record 3 of 4 holds it in its Name field; level 20", lastLine}},
      {"the caller's name in small letters in the log",
       [](const fs::path& dir) {
         // Replaces the whole log with a single logon, so this caller is the only candidate.
         // USERS.DAT still holds "MARY JONES" in record 3; the lookup minds case, so nobody is
         // identified, and that is a warning (status 1), not the end of a run.
         writeFile(dir / "BBS/CALLERS.LOG", crlfLines({"mary jones logged on at 10:45"}));
       },
       1,
       {"  no record of USERS.DAT (4 records) contains it: nobody is identified",
        "  record 3 (\"MARY JONES\") holds it without regard to case; the name must be written "
        "in the same case in CALLERS.LOG and USERS.DAT",
        "  the caller \"mary jones\" is in no record of USERS.DAT; record 3 holds it in other "
        "letter case"}},
      {"a typing error in a Key",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 18, "EchoNett"); },
       1,
       {"  Key 2 \"EchoNett\" matches no conference of MCONF.DAT",
        "  network name \"ECHONET\": 5 conferences"}},
      {"the same Key twice",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 20, "echonet  "); },
       1,
       {"  Key 3 \"echonet  \" is the same network as Key 2: it never lists anything"}},
      {"SortFlag \"1 \"",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 9, "1 "); },
       1,
       {"  SortFlag \"1 \": a run leaves the lists in conference number order",
        "  SortFlag \"1 \" is not exactly 1, so a run does not sort: write \"1\""}},
      {"a Title of 82 characters",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 19, std::string(82, 'T')); },
       2,
       {"  line 19  Title 2       \"" + std::string(82, 'T') + "\" (82 characters)",
        "  KELVAN.CFG line 19: Title 2 has 82 characters, at most 81 can be centred: a run ends "
        "when it writes the network's first page; shorten it",
        "A run ends with the report: Illegal function call in module KLV      at address "
        "1C4A:0528"}},
      {"a ScreenDir that does not exist",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 6, "SCREENS\\"); },
       2,
       {"  ScreenDir \"SCREENS\\\": SCREENS/, which does not exist",
        "    MSGALL.BBS: SCREENS/MSGALL.BBS: a run ends with \"Path not found\" (" + kNoPath + ")",
        "A run ends with the report: Path not found in module KLV      at address 1C4A:0510"}},
      {"no KELVAN.CFG",
       [](const fs::path& dir) { fs::remove(dir / "KELVAN.CFG"); },
       2,
       {"  not read: KELVAN.CFG: a run ends with \"File not found\" (" + kNoFile + ")",
        "A run ends with the report: File not found in module KLV      at address 1C4A:0110"}},
#ifndef _WIN32
      {"KELVAN.CFG that is a device",
       [](const fs::path& dir) {
         // The file has to go first, because a symbolic link cannot be created over an existing
         // name.
         fs::remove(dir / "KELVAN.CFG");
         // /dev/zero never reaches an end of file, so a check that simply read its configuration
         // to the end would hang here. The expected verdict is an access error at 1C4A:0110, the
         // same address as for a missing KELVAN.CFG but with another message.
         fs::create_symlink("/dev/zero", dir / "KELVAN.CFG");
       },
       2,
       {"A run ends with the report: Path/File access error in module KLV      at address "
        "1C4A:0110"}},
      // The report quotes a setting as written: "/" stays "/" there (POSIX only, as the
      // expected lines are written with "/" for the system's separator).
      {"a directory setting with slashes and without its last one",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 3, "./BBS"); },
       1,
       {"  UserDir \"./BBS\" names a directory but does not end in a slash, so a run reads "
        "\"./BBSUSERS.DAT\": write \"./BBS/\""}},
      {"a directory setting with a drive letter",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 3, "C:\\BBS\\"); },
       2,
       {"  UserDir \"C:\\BBS\\\" begins with a drive letter, which paths on this system do not "
        "have: a run takes \"C:\" as a directory's name; write the directory as this system "
        "names it",
        "A run ends with the report: Path not found in module KLV      at address 1C4A:0220"}},
      {"a list file that is a link to USERS.DAT",
       [](const fs::path& dir) { fs::create_symlink("BBS/USERS.DAT", dir / "1.DAT"); },
       2,
       {"A run ends with the report: Path/File access error in module KLV      at address "
        "1C4A:0318"}},
      // Where a link leads reaches the terminal only as shown, as every name does.
      {"USERS.DAT a link to nothing whose target holds an escape",
       [](const fs::path& dir) {
         // A USERS.DAT that is merely absent would be created empty and give only a warning.
         // Replacing it by a link that leads nowhere is a different case: the run ends, hence
         // status 2.
         fs::remove(dir / "BBS/USERS.DAT");
         // The target holds the raw byte 1B, which starts a terminal control sequence, and the "["
         // after it ends the hex escape in the literal. The report must show it as <1B> in both
         // places where the target is quoted.
         fs::create_symlink("NO\x1B[31mWHERE", dir / "BBS/USERS.DAT");
       },
       2,
       {"    USERS.DAT: BBS/USERS.DAT: a run ends with \"Path/File access error\" (a symbolic "
        "link to a file that does not exist (it leads to NO<1B>[31mWHERE))",
        "  BBS/USERS.DAT is a symbolic link to \"NO<1B>[31mWHERE\", which does not exist"}},
#endif
      {"more than 20 network pairs",
       [](const fs::path& dir) {
         Bytes lines;
         for (int k = 4; k <= 21; ++k) lines += crlfLines({"Net" + std::to_string(k), "Net"});
         // The added lines begin a new line only because the sample's last line ends in CR LF. The
         // old text is read before the call to writeFile replaces the file.
         writeFile(dir / "KELVAN.CFG", readFile(dir / "KELVAN.CFG") + lines);
       },
       1,
       {"  20 network pairs",
        "  KELVAN.CFG goes on after the 20th network pair: a run uses 20 networks and reads "
        "nothing further",
        "A run writes 20 list files and a display screen of 20 pages for MARY JONES, unless what "
        "cannot be known before a run ends it first."}},
      {"KELVAN.CFG with an empty line at its end",
       [](const fs::path& dir) {
         writeFile(dir / "KELVAN.CFG", readFile(dir / "KELVAN.CFG") + "\r\n");
       },
       2,
       {"  line 21  Title 3       \"StarNet Chat Areas\" (18 characters)",
        "  line 22  Key 4         \"\"",
        "  cannot be read to its end: KELVAN.CFG line 23: the file ends where Title 4 should be",
        "A run ends with the report: Input past end of file in module KLV      at address "
        "1C4A:0118"}},
      // Line 16 ends in LF alone: the run reads it and line 17 as Key 1, and the file ends
      // where Title 3 should be.
      {"KELVAN.CFG with mixed line ends",
       [](const fs::path& dir) {
         // The sample has 236 bytes: 215 without the CR of its 21 lines. Dropping one CR gives the
         // 235 bytes expected below.
         Bytes text = readFile(dir / "KELVAN.CFG");
         text.replace(text.find("Local\r\n"), 7, "Local\n");
         writeFile(dir / "KELVAN.CFG", text);
       },
       2,
       {"  found KELVAN.CFG (235 bytes), line ends mixed: CR LF, and LF alone within line 16 as "
        "a run counts lines",
        "  line 16  Key 1         \"Local<0A>Local Conferences\"",
        "  line 17  Title 1       \"EchoNet\" (7 characters)",
        "  cannot be read to its end: KELVAN.CFG line 21: the file ends where Title 3 should be",
        "  KELVAN.CFG line 16 (Key 1) holds a line that ends in LF alone, while the file's other "
        "lines end in CR LF: a run ends a line only at CR LF there, so it reads "
        "\"Local<0A>Local Conferences\" as one line; give every line CR LF",
        "A run ends with the report: Input past end of file in module KLV      at address "
        "1C4A:0118"}},
      // Two logons appended with LF alone: a run reads them as one line and takes the first.
      {"CALLERS.LOG with LF-only lines after CR LF lines",
       [](const fs::path& dir) {
         writeFile(dir / "BBS/CALLERS.LOG",
                   readFile(dir / "BBS/CALLERS.LOG") +
                       "JOHN SMITH logged on at 11:00\nSYSOP logged on at 11:30\n");
       },
       1,
       {"    CALLERS.LOG: found BBS/CALLERS.LOG (169 bytes), line ends mixed: CR LF, and LF alone "
        "within line 4 as a run counts lines",
        "  CALLERS.LOG line 4 (as a run counts lines) holds a line that ends in LF alone, while "
        "the log's other lines end in CR LF: a run ends a line only at CR LF there, and reads "
        "\"JOHN SMITH logged on at 11:00<0A>SYSOP logged on at 11:30<0A>\" as one line; it takes "
        "\"JOHN SMITH\" for the caller, while the log's last line names \"SYSOP\"; give every "
        "line CR LF"}},
      // A LF-only line before the last logon, which the log's last line gives as it stands.
      {"CALLERS.LOG with a LF-only line before its last logon",
       [](const fs::path& dir) {
         // Here the merged line is not the last one. The caller is still taken from the log's last
         // line, MARY JONES, so the warning has to say that both readings agree instead of naming
         // two callers.
         Bytes log = readFile(dir / "BBS/CALLERS.LOG");
         log.replace(log.find("09:40\r\n"), 7, "09:40\nSYSOP logged on at 10:00\r\n");
         writeFile(dir / "BBS/CALLERS.LOG", log);
       },
       1,
       {"    CALLERS.LOG: found BBS/CALLERS.LOG (139 bytes), line ends mixed: CR LF, and LF alone "
        "within line 2 as a run counts lines",
        "  CALLERS.LOG line 2 (as a run counts lines) holds a line that ends in LF alone, while "
        "the log's other lines end in CR LF: a run ends a line only at CR LF there, and reads "
        "\"JOHN SMITH logged off at 09:40<0A>SYSOP logged on at 10:00\" as one line; it takes "
        "\"MARY JONES\" for the caller, whom the log's last line names too; give every line "
        "CR LF"}},
      // Created empty, FAREA.DAT counts no file area: USERS.SUP's records are 2 bytes too long.
      {"USERS.SUP longer than the records MCONF.DAT and FAREA.DAT give",
       [](const fs::path& dir) { fs::remove(dir / "BBS/DATA/FAREA.DAT"); },
       1,
       {"  USERS.SUP has 496 bytes, not a whole number of its records of 120 bytes (for the 12 "
        "conferences of MCONF.DAT and the 0 file areas of FAREA.DAT): a run reads each user's "
        "access flags where such records would be, so a caller may get another user's flags or "
        "none"}},
  };
  // Each row works on a board of its own, so rows do not affect each other and may stand in any
  // order. The expectations do not stop the test, so one failing row still lets the later ones
  // run.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CheckedBoard checked = checkSampleBoard(row.mistake);
    EXPECT_EQ(checked.run.exitStatus, row.exitStatus);
    // The first snapshot already includes the mistake, or each row that alters the board would
    // fail here. What this compares is the board just before and just after the check.
    EXPECT_EQ(checked.after, checked.before);
    for (const std::string& line : row.lines) {
      // The line ends on both sides make this a match of a whole line, so a longer line that
      // merely contains the text does not count. The very first line of the report has no line end
      // before it and cannot be found this way.
      EXPECT_NE(checked.run.standardOutput.find("\n" + native(line) + "\n"), std::string::npos)
          << "no line: " << line << "\nin:\n"
          << checked.run.standardOutput;
    }
  }
}

// Each mistake that puts a wrong screen before a caller is a warning that names the file,
// record or setting, and what the caller would see; a warning always comes with status 1.
TEST(ConfigurationCheckTest, EveryMistakeThatShowsAWrongScreenIsAWarning) {
  // Cuts a record file in the middle of a record. USERS.DAT cut to 1000 bytes is 3 records of 256
  // and 232 bytes over; MCONF.DAT cut to 3000 is 11 records and 184 over; FAREA.DAT cut to 2000 is
  // 1 record of 1280 and 720 over.
  const auto cutTo = [](const fs::path& file, std::size_t size) {
    // A size beyond the end of the file would leave it whole without any error, so the sizes used
    // must stay below those of the sample's files.
    writeFile(file, readFile(file).substr(0, size));
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> mistake;
    // The full command line of the program: a row that adds an option has to name --check as well,
    // or it would start a run.
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    // The warning is written as it appears in the report, indentation included and without its
    // line end. Each row expects just one, though the board may cause others beside it.
    std::string warning;  // one whole line of the Warnings section
  } rows[] = {
      {"a caller found only as part of a longer name",
       nullptr,
       {"--check", "--user=SMITH"},
       {},
       "  the caller \"SMITH\" is found only as part of a longer name: a run takes USERS.DAT "
       "record 2, \"JOHN SMITH\", level 10, and shows that user's conferences; give the caller a "
       "record of that name"},
      {"the list of a removed network",
       [](const fs::path& dir) { writeFile(dir / "4.DAT", "Old Area{26}0012\r\n"); },
       {"--check"},
       {},
       "  4.DAT is in the working directory, but KELVAN.CFG has 3 networks: it is left from a "
       "network that was removed, and a run neither reads nor changes it; remove it"},
      {"the backup of a removed network, the most a configuration holds",
       [](const fs::path& dir) { writeFile(dir / "20.BAK", ""); },
       {"--check"},
       {},
       "  20.BAK is in the working directory, but KELVAN.CFG has 3 networks: it is left from a "
       "network that was removed, and a run neither reads nor changes it; remove it"},
      {"a USERS.DAT cut short",
       [&cutTo](const fs::path& dir) { cutTo(dir / "BBS/USERS.DAT", 1000); },
       {"--check"},
       {},
       "  USERS.DAT has 1000 bytes, not a whole number of its records of 256 bytes: a run reads "
       "3 records and leaves out the last 232 bytes, a user cut short (the file may have been "
       "copied while it was written)"},
      {"an MCONF.DAT cut short",
       [&cutTo](const fs::path& dir) { cutTo(dir / "BBS/DATA/MCONF.DAT", 3000); },
       {"--check"},
       {},
       "  MCONF.DAT has 3000 bytes, not a whole number of its records of 256 bytes: a run reads "
       "11 records and leaves out the last 184 bytes, a conference cut short (the file may have "
       "been copied while it was written)"},
      {"a FAREA.DAT cut short",
       [&cutTo](const fs::path& dir) { cutTo(dir / "BBS/DATA/FAREA.DAT", 2000); },
       {"--check"},
       {},
       "  FAREA.DAT has 2000 bytes, not a whole number of its records of 1280 bytes: a run reads "
       "1 record and leaves out the last 720 bytes, a file area cut short (the file may have been "
       "copied while it was written)"},
      {"a conference numbered 10000 that the caller sees",
       [](const fs::path& dir) {
         // A conference's number is the position of its record in MCONF.DAT, so a number of five
         // digits needs a file with that many records.
         Bytes conferences = readFile(dir / "BBS/DATA/MCONF.DAT");
         // The sample's records stay in front, and zero bytes fill the file up to 9999 records of
         // 256 bytes, 2,559,744 in all. The record appended next is therefore number 10000;
         // resizing by one record more or less would change the number in the warning.
         conferences.resize(9999 * 256, '\0');
         writeFile(dir / "BBS/DATA/MCONF.DAT",
                   conferences + ConferenceRecordBuilder().name("Big Area").local().bytes());
       },
       {"--check"},
       {},
       "  conference 10000 \"Big Area\" of network 1 has a number of more than four digits: the "
       "caller's screen shows only its first four, \"1000\""},
      {"a Title saved as UTF-8",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 17, "Caf\xC3\xA9"); },
       {"--check"},
       {},
       "  Title 1 \"Caf<C3><A9>\" holds bytes that read as UTF-8: a caller's terminal shows them "
       "as code page 437 characters; write the title in code page 437"},
      {"a Title of 81 characters",
       [](const fs::path& dir) { replaceConfigurationLine(dir, 19, std::string(81, 'E')); },
       {"--check"},
       {},
       "  Title 2 \"" + std::string(81, 'E') +
           "\" is 81 columns wide once centred, so it wraps on a caller's screen of 80 columns; "
           "shorten it to 80 characters"},
      {"a conference name saved as UTF-8",
       [](const fs::path& dir) {
         // Only the bytes of the first record's name change; the file keeps its length, so no
         // warning about a cut record can come in.
         Bytes conferences = readFile(dir / "BBS/DATA/MCONF.DAT");
         // The zero byte is added to the string on purpose: it ends the name, and without it the
         // rest of the old, longer name would follow. The text has 5 bytes, since the accented
         // letter takes two in UTF-8, and the zero makes 6.
         const std::string name = std::string("Caf\xC3\xA9") + '\0';
         // The name field begins at byte 20 of a record, and this is record 1. As many bytes are
         // replaced as are put in, so all later fields and records keep their places.
         conferences.replace(20, name.size(), name);
         writeFile(dir / "BBS/DATA/MCONF.DAT", conferences);
       },
       {"--check"},
       {},
       "  the name of conference 0001 \"Caf<C3><A9>\" of network 1 holds bytes that read as "
       "UTF-8: a caller's terminal shows them as code page 437 characters; write the name in "
       "code page 437"},
#ifndef _WIN32
      {"a --user= name of bytes from 128 outside a UTF-8 locale",
       nullptr,
       {"--check", "--user=JOS\xC9"},
       {{"LC_ALL", "C"}},
       "  the caller \"JOS<C9>\" is in no record of USERS.DAT; the name given by --user= holds "
       "bytes from 128, which were taken as they are, since the locale is not UTF-8: give the "
       "name in a UTF-8 locale, or in code page 437"},
      {"an outside interpreter",
       nullptr,
       {"--check"},
       {{"COMSPEC", "/bin/sh"}},
       "  what the interpreter \"/bin/sh\" does with the sort commands cannot be known before a "
       "run"},
      {"an empty Users.Dat beside the real users.dat",
       [](const fs::path& dir) {
         // After the rename no file has the exact name USERS.DAT, so a run has to choose between
         // two names that differ from it in case. Both can exist together only where the file
         // system tells case apart.
         fs::rename(dir / "BBS/USERS.DAT", dir / "BBS/users.dat");
         // The empty file is the one a run is expected to take; its name also comes first in byte
         // order, capitals before small letters. The real user records are then passed over.
         writeFile(dir / "BBS/Users.Dat", "");
       },
       {"--check"},
       {},
       "  BBS/ holds \"Users.Dat\" and \"users.dat\", whose names differ only by case: a run "
       "takes \"Users.Dat\" for USERS.DAT; remove or rename the other"},
      {"a directory of DataDir beside one in other letter case",
       [](const fs::path& dir) { fs::create_directory(dir / "BBS/data"); },
       {"--check"},
       {},
       "  BBS/ holds \"DATA\" and \"data\", whose names differ only by case: a run takes "
       "\"DATA\" for DataDir; remove or rename the other"},
      {"a second KELVAN.CFG in other letter case",
       [](const fs::path& dir) { writeFile(dir / "kelvan.cfg", ""); },
       {"--check"},
       {},
       "  the working directory holds \"KELVAN.CFG\" and \"kelvan.cfg\", whose names differ "
       "only by case: a run takes \"KELVAN.CFG\" for KELVAN.CFG; remove or rename the other"},
      {"a display screen that is a device",
       [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "BBS/MSGALL.BBS"); },
       {"--check"},
       {},
       "  BBS/MSGALL.BBS: a device: what it does with the bytes written cannot be known before a "
       "run"},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CheckedBoard checked = checkSampleBoard(row.mistake, row.arguments, row.environment);
    // The status is the same for all rows: a warning must neither be lost in status 0 nor be
    // raised to the 2 of a run that ends.
    EXPECT_EQ(checked.run.exitStatus, 1);
    EXPECT_EQ(checked.after, checked.before);
    const std::string& report = checked.run.standardOutput;
    // The search for the warning starts at this heading, so the same text in an earlier section of
    // the report does not count. The heading's own line end serves as the one before the first
    // warning.
    const std::size_t warnings = report.find("\nWarnings\n");
    // The test goes on when the heading is missing: a search that starts at npos finds nothing, so
    // the next expectation fails too and prints the line that was wanted.
    EXPECT_NE(warnings, std::string::npos) << report;
    EXPECT_NE(report.find("\n" + row.warning + "\n", warnings), std::string::npos)
        << "no line: " << row.warning << "\nin:\n"
        << report;
  }
}

#ifndef _WIN32
// What an outside interpreter does hedges only the verdicts that it could change: a run that
// ends before the sort commands never starts it.
TEST(ConfigurationCheckTest, TheInterpreterHedgesOnlyWhatComesAfterIt) {
  // The board has two troubles: a directory where USERS.DAT should be, which ends a run at
  // 1C4A:0220, and an outside interpreter, which a run would start only later, for the sort
  // commands.
  const CheckedBoard before = checkSampleBoard(
      [](const fs::path& dir) {
        fs::remove(dir / "BBS/USERS.DAT");
        fs::create_directory(dir / "BBS/USERS.DAT");
      },
      {"--check"}, {{"COMSPEC", "/bin/sh"}});
  // An outside interpreter alone gives status 1, as the table of warnings shows; the certain end
  // of the run must win over it.
  EXPECT_EQ(before.run.exitStatus, 2);
  const std::string& report = before.run.standardOutput;
  EXPECT_TRUE(
      report.ends_with("\nA run ends with the report: Path/File access error in module "
                       "KLV      at address 1C4A:0220\n"))
      << report;
  // This only proves something while the words match the warning about the interpreter in the test
  // above. If that warning is reworded, change this text with it, or the test will pass even when
  // the hedge is printed.
  EXPECT_EQ(report.find("/bin/sh\" does with the sort commands"), std::string::npos) << report;
}
#endif

// The report says what a run does in the run's own words: the mode an open is named by, the
// line ends a run finds, what a run does with a file, what a program needs to be started.
TEST(ConfigurationCheckTest, TheReportUsesTheRunsOwnWords) {
  // A directory in the place of USERS.DAT makes the open fail, which brings up the line that names
  // its mode. The path in that line is quoted with the backslash of the setting on every system,
  // so it does not go through native().
  const CheckedBoard record = checkSampleBoard([](const fs::path& dir) {
    fs::remove(dir / "BBS/USERS.DAT");
    fs::create_directory(dir / "BBS/USERS.DAT");
  });
  EXPECT_NE(record.run.standardOutput.find("\n  open for reading \"BBS\\USERS.DAT\", that is "),
            std::string::npos)
      << record.run.standardOutput;

  // Removes every LF and leaves the CRs, so all 21 lines end in CR alone: 236 bytes less 21 gives
  // the 215 in the expected line. Files with LF alone have the same size, so only the words "line
  // ends CR" tell the two apart.
  const CheckedBoard crAlone = checkSampleBoard([](const fs::path& dir) {
    Bytes configuration = readFile(dir / "KELVAN.CFG");
    configuration.erase(std::remove(configuration.begin(), configuration.end(), '\n'),
                        configuration.end());
    writeFile(dir / "KELVAN.CFG", configuration);
  });
  EXPECT_NE(crAlone.run.standardOutput.find("\n  found KELVAN.CFG (215 bytes), line ends CR\n"),
            std::string::npos)
      << crAlone.run.standardOutput;

  // Without its backslash the setting is simply put in front of the file name, so the screen would
  // land in the working directory as BBSMSGALL.BBS. UserDir has the same case in the table above,
  // but there a run reads, and here it writes.
  const CheckedBoard screenDir =
      checkSampleBoard([](const fs::path& dir) { replaceConfigurationLine(dir, 6, "BBS"); });
  EXPECT_NE(screenDir.run.standardOutput.find(
                "\n  ScreenDir \"BBS\" names a directory but does not end in a backslash, so a "
                "run writes \"BBSMSGALL.BBS\": write \"BBS\\\"\n"),
            std::string::npos)
      << screenDir.run.standardOutput;

#ifndef _WIN32
  // The interpreter lies outside the board, so it is no part of the snapshots. The directory is
  // removed when this object goes out of scope, so it has to live until the check has run.
  TempDir elsewhere;
  const fs::path interpreter = elsewhere.path() / "interpreter";
  writeFile(interpreter, "#!/bin/sh\n");
  // Sets the mode to exactly 0644, whatever the umask made of the new file. With no execute bit at
  // all even root cannot start it, so the expected line holds for any user who runs the tests.
  fs::permissions(interpreter, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
  const CheckedBoard program =
      checkSampleBoard(nullptr, {"--check"}, {{"COMSPEC", interpreter.string()}});
  const std::string& report = program.run.standardOutput;
  const std::size_t at = report.find("\n  " + interpreter.string() + " is a file owned by ");
  // This has to stop the test on failure: the code below computes a position from `at`, and npos +
  // 1 wraps round to 0, which would cut out the report's first line instead.
  ASSERT_NE(at, std::string::npos) << report;
  // Cuts out the one line without its line ends. With the line end before it at 10 and the next at
  // 40, it takes the 29 characters from 11 to 39.
  const std::string line = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
  // The file's owner is the user who runs the check, whoever that is.
  EXPECT_NE(line.find(" with mode 0644, which user "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" may not run")) << line;
#endif
}

// The program's own names are exact: a list in other letter case is some other file, and no
// stale list of a removed network.
TEST(ConfigurationCheckTest, OnlyTheProgramsOwnNamesAreStaleLists) {
  // An empty LogDir means the working directory, so the log has to move there as well; left in
  // BBS/, it would not be found and the run would end.
  const CheckedBoard checked = checkSampleBoard([](const fs::path& dir) {
    replaceConfigurationLine(dir, 5, "");
    fs::rename(dir / "BBS/CALLERS.LOG", dir / "CALLERS.LOG");
    // The same file as 4.DAT gives a warning on this board of 3 networks; only the letter case
    // differs here.
    writeFile(dir / "4.dat", "");
    // A configuration holds at most 20 networks, so no run ever wrote a list 21. The highest stale
    // name is that of network 20, which the table of warnings covers.
    writeFile(dir / "21.DAT", "");
  });
  // Status 0 is enough to show that neither file was taken for a stale list, since a warning would
  // raise it to 1.
  EXPECT_EQ(checked.run.exitStatus, 0) << checked.run.standardOutput;
}

// The path unit watches the working directory's CALLERS.LOG unless told otherwise: only a
// LogDir elsewhere needs the drop-in.
TEST(ConfigurationCheckTest, PathUnitDropInOnlyForALogElsewhere) {
  const CheckedBoard here = checkSampleBoard([](const fs::path& dir) {
    replaceConfigurationLine(dir, 5, "");
    fs::rename(dir / "BBS/CALLERS.LOG", dir / "CALLERS.LOG");
  });
  EXPECT_EQ(here.run.exitStatus, 0);
  EXPECT_EQ(here.run.standardOutput.find("PathChanged="), std::string::npos)
      << here.run.standardOutput;
  // The sample board keeps its log in BBS/, so unchanged it is the case that needs the drop-in. A
  // drop-in is advice and no warning: the sample's status stays 0.
  const CheckedBoard elsewhere = checkSampleBoard(nullptr);
  // The empty PathChanged= is needed: systemd adds up the paths of a unit and its drop-ins, and an
  // empty assignment clears those set before. Without it the unit would go on watching the working
  // directory's log too.
  EXPECT_NE(elsewhere.run.standardOutput.find(
                "\n[Path]\nPathChanged=\nPathChanged=" + native("<board>/BBS/CALLERS.LOG") + "\n"),
            std::string::npos)
      << elsewhere.run.standardOutput;
}

// Quiet: only what needs the sysop, so a board in order says nothing at all and a scheduled
// check mails only its mistakes.
TEST(ConfigurationCheckTest, QuietSaysOnlyWhatNeedsTheSysop) {
  // Puts the log where the path unit looks for it. Without this step a quiet check prints the
  // drop-in, as the second row shows, so the rows about a warning or a failing run take it first
  // to have their own message alone.
  const auto logHere = [](const fs::path& dir) {
    replaceConfigurationLine(dir, 5, "");
    fs::rename(dir / "BBS/CALLERS.LOG", dir / "CALLERS.LOG");
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
    int exitStatus;
    // The entire output, not a line to look for: quiet mode prints messages without the report's
    // headings and indentation, and anything extra fails the row.
    std::string output;
  } rows[] = {
      {"a board in order", logHere, 0, ""},
      {"the log elsewhere: the drop-in alone", nullptr, 0,
       native("[Path]\nPathChanged=\nPathChanged=<board>/BBS/CALLERS.LOG\n")},
      {"a warning",
       [&logHere](const fs::path& dir) {
         logHere(dir);
         replaceConfigurationLine(dir, 9, "YES");
       },
       1, "SortFlag \"YES\" is not exactly 1, so a run does not sort: write \"1\"\n"},
      {"a run that would end with a report",
       [&logHere](const fs::path& dir) {
         logHere(dir);
         fs::remove(dir / "BBS/USERS.DAT");
         // The message carries the system's reason, and the systems differ: opening a directory is
         // "Access is denied" on Windows and "Is a directory" on POSIX. The closing line about the
         // run is the same on both.
         fs::create_directory(dir / "BBS/USERS.DAT");
       },
       2,
       native("kelvanir: cannot open BBS\\USERS.DAT for reading: ") +
#ifdef _WIN32
           "Access is denied" +
#else
           "Is a directory" +
#endif
           "\nA run ends with the report: Path/File access error in module KLV      at address "
           "1C4A:0220\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CheckedBoard checked = checkSampleBoard(row.change, {"--check", "--quiet"});
    EXPECT_EQ(checked.run.exitStatus, row.exitStatus);
    EXPECT_EQ(checked.run.standardOutput, row.output);
    // Even the message that begins with "kelvanir:" is expected on standard output, so whoever
    // mails that stream gets the whole result.
    EXPECT_EQ(checked.run.standardError, "");
    EXPECT_EQ(checked.after, checked.before);
  }
}

// Local mode takes the user from record 1 of USERS.DAT, SYSOP, and not from the log, whose last
// logon is MARY JONES. The expected texts keep the slash of "/L" on every system, so they must not
// go through native().
TEST(ConfigurationCheckTest, LocalModeChecksForTheFirstUser) {
  const CheckedBoard checked = checkSampleBoard(nullptr, {"--check", "/L"});
  EXPECT_EQ(checked.run.exitStatus, 0);
  EXPECT_EQ(checked.after, checked.before);
  const std::string& report = checked.run.standardOutput;
  EXPECT_NE(report.find("\n  local mode (/L): record 1 of USERS.DAT, \"SYSOP\", level 110\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\n    CALLERS.LOG: not read in local mode (/L)\n"), std::string::npos);
  // Only the end of the verdict is compared, so the test does not depend on how many pages this
  // user gets.
  EXPECT_NE(report.find("for SYSOP, unless what cannot be known before a run ends it first.\n"),
            std::string::npos);
}

#ifndef _WIN32
// The check names the interpreter a run would start and starts none: this one would leave
// COMMANDS.LOG behind.
TEST(ConfigurationCheckTest, InterpreterIsNamedNotRun) {
  const std::string interpreter = (kSource / "tests/golden/_helpers/fake_interpreter.sh").string();
  const struct {
    std::string comspec;
    // An interpreter that exists leaves the outcome open, which is a warning (1); one that is
    // missing makes the run end when it comes to the sort commands, which is certain beforehand
    // (2).
    int exitStatus;
    std::string line;
  } rows[] = {
      {interpreter, 1,
       "  SortFlag \"1\": a run sorts every list by the interpreter COMSPEC names, \"" +
           interpreter + "\""},
      {"/no/such/interpreter", 2,
       "A run ends with the report: Illegal function call in module KLV      at address "
       "1C4A:0418"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.comspec);
    const CheckedBoard checked = checkSampleBoard(nullptr, {"--check"}, {{"COMSPEC", row.comspec}});
    EXPECT_EQ(checked.run.exitStatus, row.exitStatus);
    EXPECT_EQ(checked.after, checked.before);
    EXPECT_NE(checked.run.standardOutput.find("\n" + row.line + "\n"), std::string::npos)
        << checked.run.standardOutput;
  }
}

// Names in code page 437 are shown as UTF-8 only where the locale uses UTF-8, and their bytes
// from 128 in hex elsewhere: a terminal of another character set may take them for controls.
TEST(ConfigurationCheckTest, NamesInTheLocalesCharacters) {
  // The check must treat a name in code page 437 as normal: both rows expect status 0, and only
  // the way the name is shown changes.
  const auto hamRadio = [](const fs::path& dir) {
    Bytes conferences = readFile(dir / "BBS/DATA/MCONF.DAT");
    // Conference 11 is the record at index 10, which starts at byte 2560; its name starts 20 bytes
    // further, and 1 more is its second letter, byte 2581. Byte 84 is "ä" in code page 437, which
    // is C3 A4 in UTF-8.
    conferences[10 * 256 + 20 + 1] = '\x84';  // "Ham Radio", conference 11, as "H\x84m Radio"
    writeFile(dir / "BBS/DATA/MCONF.DAT", conferences);
  };
  const struct {
    // The row without settings counts on the program starting outside a UTF-8 locale, so a locale
    // passed on from the tester's own environment would break it.
    std::map<std::string, std::string> environment;
    std::string line;
  } rows[] = {
      {{}, "\n      0011 \"H<84>m Radio\"\n"},
      {{{"LC_ALL", "C.UTF-8"}}, "\n      0011 \"H\xC3\xA4m Radio\"\n"},
  };
  for (const auto& row : rows) {
    const CheckedBoard checked = checkSampleBoard(hamRadio, {"--check"}, row.environment);
    EXPECT_EQ(checked.run.exitStatus, 0);
    EXPECT_NE(checked.run.standardOutput.find(row.line), std::string::npos)
        << checked.run.standardOutput;
  }
}

#endif

// A run on a board whose text files have LF line ends writes what it writes from CR LF files.
TEST(ConfigurationCheckTest, LfBoardGivesTheSameOutputs) {
  // Makes a fresh board, converts its two text files if asked, and does a real run, not a check.
  // The record files are left alone: they have no lines, and dropping bytes would shift their
  // records.
  const auto outputsOf = [](bool lf) {
    TempDir dir;
    copySampleBoard(dir.path());
    if (lf) {
      withLfLineEnds(dir.path() / "KELVAN.CFG");
      withLfLineEnds(dir.path() / "BBS/CALLERS.LOG");
    }
    const ProgramRun run = runProgramIn(dir.path(), {});
    // A run that fails prints its report on standard output, so an empty one shows that it came to
    // its end and that the files read below are its work.
    EXPECT_EQ(run.standardOutput, "");
    std::vector<Bytes> outputs;
    // The order matters to the caller: the display screen is last, at index 3.
    for (const char* name : {"1.DAT", "2.DAT", "3.DAT", "BBS/MSGALL.BBS"}) {
      outputs.push_back(readFile(dir.path() / name));
    }
    return outputs;
  };
  const std::vector<Bytes> fromCrLf = outputsOf(false);
  EXPECT_EQ(outputsOf(true), fromCrLf);
  // Two runs that both wrote an empty screen would also compare equal; this makes sure that the
  // comparison was about real content.
  EXPECT_NE(fromCrLf[3].size(), 0u);
}

}  // namespace
}  // namespace kelvanir::testing
