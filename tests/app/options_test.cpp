/*
 * Checks how the arguments of a command line become one option, a command tail, a caller's name
 * and a worded mistake. The first three tests call readCommandLine directly with tables of
 * arguments and expected fields. The others start the program in a temporary directory and compare
 * its exit status, its output and, where nothing may be touched, a snapshot of the directory taken
 * before with one taken after. The usage text expected after a mistake is not written out here:
 * those tests first fetch it with --help, then require it word for word behind the error line.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

// Each row must come down to one option. A usage error beats help, help beats the version, the
// version beats a check and a check beats a plain run. Names with two hyphens count only when
// spelled exactly, so "--CHECK" and "--version " with its trailing blank are errors, while /CHECK
// counts in capitals, small letters or a mixture. A word with one hyphen or a slash that matches
// nothing, such as "-help" or "/CHECK/L", is no mistake and leaves a run.
TEST(OptionsTest, OnlyWholeArgumentsAreOptions) {
  const struct {
    std::vector<std::string> arguments;
    ProgramOption option;
  } rows[] = {
      {{}, ProgramOption::run},
      {{"--help"}, ProgramOption::help},
      {{"-h"}, ProgramOption::help},
      {{"/?"}, ProgramOption::help},
      {{"--version"}, ProgramOption::version},
      {{"--check"}, ProgramOption::check},
      {{"/CHECK"}, ProgramOption::check},
      {{"/check"}, ProgramOption::check},
      {{"/Check"}, ProgramOption::check},
      {{"--check", "/L"}, ProgramOption::check},
      {{"/L", "--check"}, ProgramOption::check},
      {{"--check", "--quiet"}, ProgramOption::check},
      {{"--quiet", "/check", "--show"}, ProgramOption::check},
      {{"--quiet"}, ProgramOption::usageError},
      {{"--check", "--quiet=1"}, ProgramOption::usageError},
      {{"x--help"}, ProgramOption::run},
      {{"-H"}, ProgramOption::run},
      {{"-x"}, ProgramOption::run},
      {{"-"}, ProgramOption::run},
      {{"-help"}, ProgramOption::run},
      {{"/CHECK/L"}, ProgramOption::run},
      {{"/L"}, ProgramOption::run},
      {{"/L", "-x--check"}, ProgramOption::run},
      // Two hyphens and no option: a mistake, whatever else is given.
      {{"--HELP"}, ProgramOption::usageError},
      {{"--chek"}, ProgramOption::usageError},
      {{"--check=1"}, ProgramOption::usageError},
      {{"--CHECK"}, ProgramOption::usageError},
      {{"--version "}, ProgramOption::usageError},
      {{"--"}, ProgramOption::usageError},
      {{"---check"}, ProgramOption::usageError},
      {{"/L", "--chek"}, ProgramOption::usageError},
      {{"--check", "--chek"}, ProgramOption::usageError},
      {{"--help", "--chek"}, ProgramOption::usageError},
      {{"--chek", "--version"}, ProgramOption::usageError},
      // Usage and the version do nothing, so either wins over a check.
      {{"--check", "--version"}, ProgramOption::version},
      {{"--version", "-h"}, ProgramOption::help},
      {{"--check", "/?", "--version"}, ProgramOption::help},
      // The options of a run that nobody watches: for a run only.
      {{"--exit-status"}, ProgramOption::run},
      {{"--summary", "/L"}, ProgramOption::run},
      {{"--exit-status", "--summary"}, ProgramOption::run},
      {{"--exit-status", "--check"}, ProgramOption::usageError},
      {{"/CHECK", "--summary"}, ProgramOption::usageError},
      {{"--exit-status=2"}, ProgramOption::usageError},
      {{"--Summary"}, ProgramOption::usageError},
      {{"--help", "--exit-status"}, ProgramOption::help},
  };
  for (const auto& row : rows) {
    // The second argument is the flag that TheCheckForAUserAndTheScreen varies in its utf8 column.
    // No row here gives a --user= name, so one value serves for the whole table.
    const CommandLine line = readCommandLine(row.arguments, false);
    // The rows have no names of their own, so the joined arguments tell which one failed.
    SCOPED_TRACE(line.commandTail);
    EXPECT_EQ(line.option, row.option);
    // Told apart the same way once memory has run out.
    std::vector<const char*> argv;
    // The pointers borrow the strings of the row, which outlive argv because the loop takes the
    // row by reference. The list holds the arguments alone, with no program name in front and no
    // null pointer at the end.
    for (const std::string& argument : row.arguments) argv.push_back(argument.c_str());
    // This second reading must agree with the full one on refusals too: "--check --chek" contains
    // a check but is a usage error, so the answer must be false, and "--check --version" must also
    // give false because the version wins.
    EXPECT_EQ(asksForCheck(argv), row.option == ProgramOption::check);
  }
}

// The tail joins the arguments with single blanks and adds no quotes, so {"--check", "/l", "x y"}
// gives "--check /l x y" and the borders between arguments are lost. Only one mistake is worded
// even where there are several: of "--" and "--HELP" the first given is named, while --exit-status
// is reported before --summary although the row gives --summary first.
TEST(OptionsTest, TheTailIsEveryArgumentAndAMistakeIsNamed) {
  const struct {
    std::vector<std::string> arguments;
    std::string commandTail;
    // Empty when the arguments are in order; otherwise the whole message without a line end.
    std::string mistake;
  } rows[] = {
      {{}, "", ""},
      {{"/L"}, "/L", ""},
      {{"--check", "/l", "x y"}, "--check /l x y", ""},
      {{"--chek"}, "--chek", "kelvanir: unknown option --chek"},
      {{"/L", "--", "--HELP"}, "/L -- --HELP", "kelvanir: unknown option --"},
      {{"--exit-status", "/L", "--summary"}, "--exit-status /L --summary", ""},
      {{"--check", "--exit-status"},
       "--check --exit-status",
       "kelvanir: --exit-status is only for a run: the check's status is its verdict already"},
      {{"--summary", "/check"},
       "--summary /check",
       "kelvanir: --summary is only for a run: the check reports in full"},
      {{"--summary", "--exit-status", "--check", "--show"},
       "--summary --exit-status --check --show",
       "kelvanir: --exit-status is only for a run: the check's status is its verdict already"},
      {{"--exit-status", "--show"},
       "--exit-status --show",
       "kelvanir: --show is only for the check: give --check or /CHECK too"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.commandTail);
    const CommandLine line = readCommandLine(row.arguments, false);
    EXPECT_EQ(line.commandTail, row.commandTail);
    EXPECT_EQ(line.mistake, row.mistake);
  }
  // Both switches must be seen in one command line, whatever stands between them; the tables above
  // compare only the tail, the option and the mistake, not these two fields.
  const CommandLine both = readCommandLine({"--summary", "/L", "--exit-status"}, false);
  EXPECT_TRUE(both.exitStatus);
  EXPECT_TRUE(both.summary);
  const CommandLine neither = readCommandLine({"/L"}, false);
  EXPECT_FALSE(neither.exitStatus);
  EXPECT_FALSE(neither.summary);
}

// Covers --user= and --show: the bytes of the name, the arguments it cannot be combined with, and
// what is left in the tail. A --user= argument is taken out of the tail even when the line is
// refused, whereas "--user" without the equals sign and "--USER=X" are unknown options and stay in
// it.
TEST(OptionsTest, TheCheckForAUserAndTheScreen) {
  const struct {
    std::vector<std::string> arguments;
    // Whether the name's bytes are read as UTF-8. With true, C3 9C becomes the single byte 9A of
    // code page 437; with false, the same two bytes are kept as they are. A lone 9A is the reverse
    // case: it passes with false, but is refused with true because it is not valid UTF-8.
    bool utf8;
    ProgramOption option;
    // No value means that --user= was not given, which differs from an empty name: "--user=" must
    // yield a present but empty string.
    std::optional<std::string> callerName;
    // Expected even in refused lines: "--show" alone is a usage error and still sets it, but
    // "--show=1" is an unknown option and does not.
    bool show;
    std::string commandTail;
    std::string mistake;
  } rows[] = {
      {{"--check", "--user=JOHN SMITH"},
       false,
       ProgramOption::check,
       "JOHN SMITH",
       false,
       "--check",
       ""},
      {{"/check", "--show", "--user=MARY JONES"},
       false,
       ProgramOption::check,
       "MARY JONES",
       true,
       "/check --show",
       ""},
      {{"--show", "--check", "/L"},
       false,
       ProgramOption::check,
       std::nullopt,
       true,
       "--show --check /L",
       ""},
      // An empty name is a name: nobody is identified.
      {{"--user=", "--check"}, false, ProgramOption::check, "", false, "--check", ""},
      // The name is no part of the tail, so its "/L" means nothing.
      {{"--check", "--user=/LARRY"}, false, ProgramOption::check, "/LARRY", false, "--check", ""},
      {{"--check", "--user=J\xC3\x9CRGEN"},
       true,
       ProgramOption::check,
       "J\x9ARGEN",
       false,
       "--check",
       ""},
      {{"--check", "--user=J\xC3\x9CRGEN"},
       false,
       ProgramOption::check,
       "J\xC3\x9CRGEN",
       false,
       "--check",
       ""},
      {{"--check", "--user=J\x9ARGEN"},
       false,
       ProgramOption::check,
       "J\x9ARGEN",
       false,
       "--check",
       ""},
      {{"--help", "--check", "--user=X"},
       false,
       ProgramOption::help,
       "X",
       false,
       "--help --check",
       ""},
      {{"--check", "--user=J\x9ARGEN"},
       true,
       ProgramOption::usageError,
       "",
       false,
       "--check",
       "kelvanir: --user=J\x9ARGEN: the name has a character that code page 437 does not have"},
      {{"--check", "--user=5 \xE2\x82\xAC"},
       true,
       ProgramOption::usageError,
       "",
       false,
       "--check",
       "kelvanir: --user=5 \xE2\x82\xAC: the name has a character that code page 437 does not "
       "have"},
      {{"--user=JOHN SMITH"},
       false,
       ProgramOption::usageError,
       "JOHN SMITH",
       false,
       "",
       "kelvanir: --user= is only for the check: give --check or /CHECK too"},
      {{"--show"},
       false,
       ProgramOption::usageError,
       std::nullopt,
       true,
       "--show",
       "kelvanir: --show is only for the check: give --check or /CHECK too"},
      {{"--show", "/L", "--version"},
       false,
       ProgramOption::usageError,
       std::nullopt,
       true,
       "--show /L --version",
       "kelvanir: --show is only for the check: give --check or /CHECK too"},
      {{"--check", "--user=X", "/L"},
       false,
       ProgramOption::usageError,
       "X",
       false,
       "--check /L",
       "kelvanir: --user= and /L both name the caller: give one of them"},
      {{"/local", "--user=X", "/CHECK"},
       false,
       ProgramOption::usageError,
       "X",
       false,
       "/local /CHECK",
       "kelvanir: --user= and /L both name the caller: give one of them"},
      {{"--check", "--user=A", "--user=B"},
       false,
       ProgramOption::usageError,
       "A",
       false,
       "--check",
       "kelvanir: --user= is given twice"},
      {{"--check", "--user"},
       false,
       ProgramOption::usageError,
       std::nullopt,
       false,
       "--check --user",
       "kelvanir: unknown option --user"},
      {{"--check", "--USER=X"},
       false,
       ProgramOption::usageError,
       std::nullopt,
       false,
       "--check --USER=X",
       "kelvanir: unknown option --USER=X"},
      {{"--check", "--show=1"},
       false,
       ProgramOption::usageError,
       std::nullopt,
       false,
       "--check --show=1",
       "kelvanir: unknown option --show=1"},
  };
  for (const auto& row : rows) {
    const CommandLine line = readCommandLine(row.arguments, row.utf8);
    SCOPED_TRACE(line.commandTail);
    EXPECT_EQ(line.option, row.option);
    // After a usage error the name is not compared, so the names in those rows, such as "A" for
    // the doubled --user=, are not requirements. The other fields are compared in every row.
    if (row.option != ProgramOption::usageError) {
      EXPECT_EQ(line.callerName, row.callerName);
    }
    EXPECT_EQ(line.show, row.show);
    EXPECT_EQ(line.commandTail, row.commandTail);
    EXPECT_EQ(line.mistake, row.mistake);
  }
}

// The sample board, copied into a fresh directory.
struct SampleBoard {
  // As a member it is built before the constructor's body runs, so the directory exists when the
  // sample files are copied into it.
  testing::TempDir dir;
  SampleBoard() { testing::copySampleBoard(dir.path()); }
};

// Runs the program itself, to show that asking for usage or the version leaves a complete board as
// it was.
TEST(OptionsTest, UsageAndVersionChangeNothing) {
  SampleBoard board;
  // Taken after the copy and before the first run, so any file added, removed or changed by a run
  // would show up as a difference that the runs caused.
  const testing::Snapshot before = testing::snapshot(board.dir.path());
  std::string usage;
  for (const char* option : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(option);
    const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), {option});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError, "");
    // The output of the first spelling becomes the measure for the other two. An empty first
    // output would match itself here, but the check of the opening words after the loop would then
    // fail.
    if (usage.empty()) usage = run.standardOutput;
    EXPECT_EQ(run.standardOutput, usage);
    EXPECT_EQ(testing::snapshot(board.dir.path()), before);
  }
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // usage begins with these words.
  EXPECT_EQ(usage.rfind("Usage: kelvanir [/L]", 0), 0u);
  // Only the presence of each word is required, so the usage may be reworded or rearranged as long
  // as these remain.
  for (const char* mention :
       {"--check", "/CHECK", "--user=NAME", "--quiet", "--show", "--version", "--exit-status",
        "--summary", "IF ERRORLEVEL 2", "KELVAN.CFG", "MSGALL.BBS", "README", "kelvanir(1)",
        "--user= with /L", "NODE1/LOGON"}) {
    EXPECT_NE(usage.find(mention), std::string::npos) << mention;
  }

  // The /L beside --version must not start a run: the output is the version line alone and the
  // board stays unchanged.
  const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), {"--version", "/L"});
  EXPECT_EQ(run.exitStatus, 0);
#ifdef _WIN32
  EXPECT_EQ(run.standardOutput, "Kelvanir 3.1.0\r\n");
#else
  EXPECT_EQ(run.standardOutput, "Kelvanir 3.1.0\n");
#endif
  EXPECT_EQ(testing::snapshot(board.dir.path()), before);
}

#ifdef _WIN32
// Ends the error line that the tests below expect in front of the usage. The report of a failed
// run is different: ArgumentsThatAreNoOptionsDoARun expects CR LF there on every platform.
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

// In a directory without KELVAN.CFG a run ends with the report for the missing file.
TEST(OptionsTest, ArgumentsThatAreNoOptionsDoARun) {
  // Near misses of real options. The report for the missing file shows that a run was really
  // begun, since a usage error would have ended with status 64 and an empty standard output.
  for (const char* argument : {"x--help", "-help", "-x", "-", "/CHECKS"}) {
    SCOPED_TRACE(argument);
    testing::TempDir dir;
    const testing::ProgramRun run = testing::runProgramIn(dir.path(), {argument});
    // The run fails, yet its status is 0: none of these command lines gives --exit-status.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, "\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  }
}

// A mistyped option on a live board: one line and the usage on standard error, exit status 64,
// no run, no check, nothing written.
TEST(OptionsTest, MistypedOptionsTouchNothing) {
  // One board serves all rows, because each row must leave it exactly as the first snapshot found
  // it.
  SampleBoard board;
  const testing::Snapshot before = testing::snapshot(board.dir.path());
  const std::string usage = testing::runProgramIn(board.dir.path(), {"--help"}).standardOutput;
  // Stops the test here if the usage could not be fetched; the rows would otherwise be compared
  // with a wrong or empty text.
  ASSERT_EQ(usage.rfind("Usage: kelvanir", 0), 0u) << usage;
  const struct {
    std::vector<std::string> arguments;
    // The argument that the error line must name. With several unknown ones it is the first:
    // "--version --verison --" names "--verison", and the valid --version before it does not
    // rescue the line.
    const char* named;
  } rows[] = {
      {{"--chek"}, "--chek"},
      {{"--HELP"}, "--HELP"},
      {{"--check=1"}, "--check=1"},
      {{"--"}, "--"},
      {{"--CHECK"}, "--CHECK"},
      {{"/L", "--chek"}, "--chek"},
      {{"--check", "--Check"}, "--Check"},
      {{"--help", "--halp"}, "--halp"},
      {{"--version", "--verison", "--"}, "--verison"},
      {{"--exit-status=1"}, "--exit-status=1"},
      {{"--summary", "--SUMMARY"}, "--SUMMARY"},
      {{"--exitstatus"}, "--exitstatus"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.named);
    const testing::ProgramRun run = testing::runProgramIn(board.dir.path(), row.arguments);
    EXPECT_EQ(run.exitStatus, 64);
    // The usage that --help writes to standard output goes to standard error after a mistake, so a
    // caller that captures the output gets nothing.
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError,
              std::string("kelvanir: unknown option ") + row.named + kLineEnd + usage);
    EXPECT_EQ(testing::snapshot(board.dir.path()), before);
  }
}

#ifndef _WIN32
// The line quotes the argument as the terminal may show it: control bytes as <1B>, bytes from
// 128 as UTF-8 only where the locale uses it and they are valid UTF-8 without a control.
TEST(OptionsTest, AMistypedOptionIsQuotedSafely) {
  SampleBoard board;
  const std::string usage = testing::runProgramIn(board.dir.path(), {"--help"}).standardOutput;
  // The literal with \x9B is split in two because a hex escape takes in every hex digit that
  // follows it, and would swallow the 2 of "2J".
  const struct {
    const char* argument;
    // Variables set for the run. The bytes C3 A9 appear twice to show their effect: without LC_ALL
    // they are quoted as <C3><A9>, with C.UTF-8 they are shown as the letter they encode.
    std::map<std::string, std::string> environment;
    // How the argument must appear in the error line. E2 80 AE is valid UTF-8, but it encodes a
    // control that reverses the direction of the text after it, so it is quoted byte by byte even
    // in a UTF-8 locale.
    const char* named;
  } rows[] = {
      {"--chek\x1B[2J", {}, "--chek<1B>[2J"},
      {"--chek\x9B"
       "2J",
       {{"LC_ALL", "C.UTF-8"}},
       "--chek<9B>2J"},
      {"--ch\xC3\xA9k", {}, "--ch<C3><A9>k"},
      {"--ch\xC3\xA9k", {{"LC_ALL", "C.UTF-8"}}, "--ch\xC3\xA9k"},
      {"--chek\xE2\x80\xAE", {{"LC_ALL", "C.UTF-8"}}, "--chek<E2><80><AE>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.named);
    const testing::ProgramRun run =
        testing::runProgramIn(board.dir.path(), {row.argument}, row.environment);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardError,
              std::string("kelvanir: unknown option ") + row.named + kLineEnd + usage);
  }
}
#endif

// No run is made for anyone but the caller the log names: the options of the check are
// refused without it, the name with /L, and the options of a run that nobody watches with the
// check.
TEST(OptionsTest, TheCheckOnlyOptionsTouchNothingElsewhere) {
  SampleBoard board;
  const testing::Snapshot before = testing::snapshot(board.dir.path());
  const std::string usage = testing::runProgramIn(board.dir.path(), {"--help"}).standardOutput;
  ASSERT_EQ(usage.rfind("Usage: kelvanir", 0), 0u) << usage;
  // Where two complaints would fit, the rows fix which one is made: "--summary --show" without a
  // check is refused for --show, not for --summary. A --version does not excuse a stray --quiet
  // either, although --help beside --exit-status is accepted in the first table.
  const struct {
    std::vector<std::string> arguments;
    // Empty except for the name with E2 82 AC, which needs a UTF-8 locale to be read as one
    // character, one that code page 437 lacks.
    std::map<std::string, std::string> environment;
    const char* line;
  } rows[] = {
      {{"--user=JOHN SMITH"},
       {},
       "kelvanir: --user= is only for the check: give --check or /CHECK too"},
      {{"--show"}, {}, "kelvanir: --show is only for the check: give --check or /CHECK too"},
      {{"/L", "--show"}, {}, "kelvanir: --show is only for the check: give --check or /CHECK too"},
      {{"--quiet"}, {}, "kelvanir: --quiet is only for the check: give --check or /CHECK too"},
      {{"--quiet", "--version"},
       {},
       "kelvanir: --quiet is only for the check: give --check or /CHECK too"},
      {{"--check", "--user=JOHN SMITH", "/L"},
       {},
       "kelvanir: --user= and /L both name the caller: give one of them"},
      {{"--show", "/CHECK", "--user=A", "--user=B"}, {}, "kelvanir: --user= is given twice"},
      {{"--check", "--exit-status"},
       {},
       "kelvanir: --exit-status is only for a run: the check's status is its verdict already"},
      {{"--exit-status", "/L", "/CHECK"},
       {},
       "kelvanir: --exit-status is only for a run: the check's status is its verdict already"},
      {{"--summary", "--check", "--user=MARY JONES"},
       {},
       "kelvanir: --summary is only for a run: the check reports in full"},
      {{"--summary", "--show"},
       {},
       "kelvanir: --show is only for the check: give --check or /CHECK too"},
#ifndef _WIN32
      {{"--check", "--user=5 \xE2\x82\xAC"},
       {{"LC_ALL", "C.UTF-8"}},
       "kelvanir: --user=5 \xE2\x82\xAC: the name has a character that code page 437 does not "
       "have"},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const testing::ProgramRun run =
        testing::runProgramIn(board.dir.path(), row.arguments, row.environment);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.standardOutput, "");
    // The line end is made a std::string first, because two plain character pointers cannot be
    // joined with +.
    EXPECT_EQ(run.standardError, row.line + std::string(kLineEnd) + usage);
    // Compared after every row, so a refused line that wrote something is caught at the row that
    // did it.
    EXPECT_EQ(testing::snapshot(board.dir.path()), before);
  }
}

}  // namespace
}  // namespace kelvanir
