// The check for a caller named on the command line (--user=), end to end on the sample board:
// what each of its users may see, worked out by hand from examples/make-board.py, and nothing
// written. The board's users: 1 SYSOP (level 110), 2 JOHN SMITH (10), 3 MARY JONES, second
// name "Mary J" (20), 4 GUEST (5). Conferences 3 to 7 of EchoNet need level 10, 6 and 7 ask
// for the flag, which USERS.SUP denies JOHN SMITH for both and MARY JONES for 6; "Sysops
// Only" needs 100.
#include <gtest/gtest.h>

#include <map>

#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

const char* const kLocalTwo =
    "  1 Key \"Local\": 3 conferences in MCONF.DAT, 2 the caller sees, 1 hidden by level, 0 "
    "hidden by flag; 1 page in 1.DAT\n"
    "      hidden by level: 0002 \"Sysops Only\" (level 100)\n";
const char* const kStarNet =
    "  3 Key \"StarNet\": 3 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by level, 0 "
    "hidden by flag; 1 page in 3.DAT\n";
const char* const kEchoNetByLevel =
    "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 0 the caller sees, 5 hidden by level, 0 "
    "hidden by flag; 1 page in 2.DAT\n"
    "      hidden by level: 0003 \"Chatter\" (level 10)\n"
    "      hidden by level: 0004 \"Programming\" (level 10)\n"
    "      hidden by level: 0005 \"Trading Post\" (level 10)\n"
    "      hidden by level: 0006 \"Moderators\" (level 10, and the access flag in USERS.SUP)\n"
    "      hidden by level: 0007 \"Beta Testers\" (level 10, and the access flag in USERS.SUP)\n";
const char* const kMary =
    "  1 Key \"Local\": 3 conferences in MCONF.DAT, 2 the caller sees, 1 hidden by level, 0 "
    "hidden by flag; 1 page in 1.DAT\n"
    "      hidden by level: 0002 \"Sysops Only\" (level 100)\n"
    "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 4 the caller sees, 0 hidden by level, 1 "
    "hidden by flag; 1 page in 2.DAT\n"
    "      hidden by flag: 0006 \"Moderators\"\n"
    "  3 Key \"StarNet\": 3 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by level, 0 "
    "hidden by flag; 1 page in 3.DAT\n";

// The report from its Caller section up to the section of conferences that no network takes.
std::string callerToNetworks(const std::string& report) {
  const std::size_t from = report.find("\nCaller\n");
  const std::size_t to = report.find("\nConferences that no network takes");
  EXPECT_NE(from, std::string::npos) << report;
  EXPECT_NE(to, std::string::npos) << report;
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  return report.substr(from, to - from);
}

TEST(NamedCallerTest, EachUserOfTheSampleBoard) {
  const struct {
    const char* name;
    int exitStatus;
    std::string caller;    // the lines of the Caller section
    std::string networks;  // the lines of the Networks section
    std::string lastLine;
  } rows[] = {
      {"SYSOP", 0, "  USERS.DAT record 1 of 4 holds it in its Name field; level 110\n",
       "  1 Key \"Local\": 3 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by level, 0 "
       "hidden by flag; 1 page in 1.DAT\n"
       "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 5 the caller sees, 0 hidden by level, 0 "
       "hidden by flag; 1 page in 2.DAT\n" +
           std::string(kStarNet),
       "A run writes 3 list files and a display screen of 3 pages for SYSOP, unless what cannot "
       "be known before a run ends it first."},
      {"JOHN SMITH", 0, "  USERS.DAT record 2 of 4 holds it in its Name field; level 10\n",
       std::string(kLocalTwo) +
           "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by "
           "level, 2 hidden by flag; 1 page in 2.DAT\n"
           "      hidden by flag: 0006 \"Moderators\"\n"
           "      hidden by flag: 0007 \"Beta Testers\"\n" +
           kStarNet,
       "A run writes 3 list files and a display screen of 3 pages for JOHN SMITH, unless what "
       "cannot "
       "be known before a run ends it first."},
      {"MARY JONES", 0, "  USERS.DAT record 3 of 4 holds it in its Name field; level 20\n", kMary,
       "A run writes 3 list files and a display screen of 3 pages for MARY JONES, unless what "
       "cannot "
       "be known before a run ends it first."},
      {"Mary J", 0, "  USERS.DAT record 3 of 4 holds it in its SecondName field; level 20\n", kMary,
       "A run writes 3 list files and a display screen of 3 pages for Mary J, unless what cannot "
       "be known before a run ends it first."},
      {"GUEST", 0, "  USERS.DAT record 4 of 4 holds it in its Name field; level 5\n",
       std::string(kLocalTwo) + kEchoNetByLevel + kStarNet,
       "A run writes 3 list files and a display screen of 3 pages for GUEST, unless what cannot "
       "be known before a run ends it first."},
      // A name is found where a record's name contains it, the first such record, when no
      // record is named so: a warning.
      {"SMITH", 1,
       "  no record of USERS.DAT is named so; record 2 of 4 holds it as part of its Name field; "
       "level 10\n",
       std::string(kLocalTwo) +
           "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by "
           "level, 2 hidden by flag; 1 page in 2.DAT\n"
           "      hidden by flag: 0006 \"Moderators\"\n"
           "      hidden by flag: 0007 \"Beta Testers\"\n" +
           kStarNet,
       "A run writes 3 list files and a display screen of 3 pages for SMITH, unless what cannot "
       "be known before a run ends it first."},
      {"S", 1,
       "  no record of USERS.DAT is named so; record 1 of 4 holds it as part of its Name field; "
       "level 110\n",
       "  1 Key \"Local\": 3 conferences in MCONF.DAT, 3 the caller sees, 0 hidden by level, 0 "
       "hidden by flag; 1 page in 1.DAT\n"
       "  2 Key \"EchoNet\": 5 conferences in MCONF.DAT, 5 the caller sees, 0 hidden by level, 0 "
       "hidden by flag; 1 page in 2.DAT\n" +
           std::string(kStarNet),
       "A run writes 3 list files and a display screen of 3 pages for S, unless what cannot "
       "be known before a run ends it first."},
      // Letter case counts; nobody is identified and sees what level 0 may see.
      {"john smith", 1,
       "  no record of USERS.DAT (4 records) contains it: nobody is identified\n"
       "  record 2 (\"JOHN SMITH\") holds it without regard to case; the name must be written "
       "in the same case in --user= and USERS.DAT\n",
       std::string(kLocalTwo) + kEchoNetByLevel + kStarNet,
       "A run writes 3 list files and a display screen of 3 pages for nobody (no caller is "
       "identified), unless what cannot be known before a run ends it first."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CheckedBoard checked =
        checkSampleBoard(nullptr, {"--check", std::string("--user=") + row.name});
    const ProgramRun& run = checked.run;
    const Bytes& report = run.standardOutput;
    EXPECT_EQ(checked.after, checked.before);
    EXPECT_EQ(run.exitStatus, row.exitStatus);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(callerToNetworks(report), "\nCaller\n  name \"" + std::string(row.name) +
                                            "\", given by --user= (CALLERS.LOG is not read)\n" +
                                            row.caller + "\nNetworks\n" + row.networks)
        << report;
    EXPECT_NE(report.find("\n    CALLERS.LOG: not read: the caller's name is given by --user=\n"),
              std::string::npos)
        << report;
    EXPECT_TRUE(report.ends_with("\n" + row.lastLine + "\n")) << report;
  }
}

// An empty name identifies nobody, as a log whose last logon gives an empty name, and so does a
// name of blanks, which every blank-padded field contains; the check answers the question it
// was asked and warns of nothing.
TEST(NamedCallerTest, AnEmptyNameIdentifiesNobody) {
  const struct {
    const char* argument;
    const char* reads;
  } rows[] = {{"--user=", "empty"}, {"--user=   ", "blanks only"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.argument);
    const CheckedBoard checked = checkSampleBoard(nullptr, {row.argument, "/CHECK"});
    const ProgramRun& run = checked.run;
    const Bytes& report = run.standardOutput;
    EXPECT_EQ(checked.after, checked.before);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(callerToNetworks(report), "\nCaller\n  the name given by --user= is " +
                                            std::string(row.reads) +
                                            ": nobody is identified\n\nNetworks\n" +
                                            std::string(kLocalTwo) + kEchoNetByLevel + kStarNet)
        << report;
    EXPECT_TRUE(
        report.ends_with("\nA run writes 3 list files and a display screen of 3 pages for "
                         "nobody (no caller is identified), unless what cannot be known before a "
                         "run ends it first.\n"))
        << report;
  }
}

// A logon line whose name is blanks only names nobody, as an empty name does: the check says so
// and warns, and the run lists only what needs no caller.
TEST(NamedCallerTest, ALogonOfBlanksIdentifiesNobody) {
  const CheckedBoard checked = checkSampleBoard(
      [](const std::filesystem::path& dir) {
        const std::filesystem::path log = dir / "BBS/CALLERS.LOG";
        writeFile(log, readFile(log) + "    logged on at 11:02 on node 1\r\n");
      },
      {"--check"});
  const Bytes& report = checked.run.standardOutput;
  EXPECT_EQ(checked.run.exitStatus, 1);
  EXPECT_NE(report.find("\n  the name before \"logged on\" is blanks only: nobody is identified\n"
                        "\nNetworks\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("the last logon line of CALLERS.LOG gives a name of blanks only: nobody "
                        "is identified"),
            std::string::npos)
      << report;
}

#ifndef _WIN32
// The name is searched for in code page 437: typed in UTF-8 where the locale uses it, taken
// byte for byte elsewhere, where the report shows its bytes from 128 in hex.
TEST(NamedCallerTest, TheNameInTheLocalesCharacters) {
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string caller;
  } rows[] = {
      {"J\xC3\x9CRGEN",
       {{"LC_ALL", "C.UTF-8"}},
       "  name \"J\xC3\x9CRGEN\", given by --user= (CALLERS.LOG is not read)\n"
       "  USERS.DAT record 4 of 4 holds it in its Name field; level 5\n"},
      {"J\x9ARGEN",
       {},
       "  name \"J<9A>RGEN\", given by --user= (CALLERS.LOG is not read)\n"
       "  USERS.DAT record 4 of 4 holds it in its Name field; level 5\n"},
      {"J\xC3\x9CRGEN",
       {},
       "  name \"J<C3><9C>RGEN\", given by --user= (CALLERS.LOG is not read)\n"
       "  no record of USERS.DAT (4 records) contains it: nobody is identified\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caller);
    // GUEST, record 4, becomes "J\x9ARGEN" (U with diaeresis is byte 154).
    const auto renameGuest = [](const fs::path& dir) {
      Bytes users = readFile(dir / "BBS/USERS.DAT");
      users.replace(3 * 256, 6, "J\x9ARGEN");
      writeFile(dir / "BBS/USERS.DAT", users);
    };
    const CheckedBoard checked = checkSampleBoard(
        renameGuest, {"--check", std::string("--user=") + row.name}, row.environment);
    const ProgramRun& run = checked.run;
    EXPECT_EQ(checked.after, checked.before);
    EXPECT_NE(run.standardOutput.find("\nCaller\n" + row.caller + "\n"), std::string::npos)
        << run.standardOutput;
  }
}
#endif

}  // namespace
}  // namespace kelvanir::testing
