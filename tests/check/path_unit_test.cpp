// The systemd path unit's drop-in that the check prints: the file a run opens, as systemd takes
// a path (from the root, its directory resolved, the name as it is on disk, "%" doubled), only
// where that is not CALLERS.LOG in the working directory, and never a path that systemd cannot
// take or that would show as something else. Where systemd-analyze is installed, each drop-in
// is verified on the example units, as the packages' check verifies the units themselves.
#include "check/path_unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;

TEST(PathUnitTest, WhatSystemdCannotTake) {
  const struct {
    const char* name;
    std::string path;
    std::optional<std::string> refusal;
  } rows[] = {
      {"plain", "/srv/bbs/node1/BBS/CALLERS.LOG", std::nullopt},
      {"blanks and a percent sign", "/srv/my bbs/100%/callers.log", std::nullopt},
      {"UTF-8 letters", "/srv/bbs/caf\xC3\xA9/CALLERS.LOG", std::nullopt},
      {"a tab", "/srv/a\tb/CALLERS.LOG", "holds the control byte <09>"},
      {"DEL",
       "/srv/a\x7F"
       "b/CALLERS.LOG",
       "holds the control byte <7F>"},
      {"a code page 437 byte", "/srv/caf\x82/CALLERS.LOG",
       "holds the byte <82>, which is no part of a UTF-8 character"},
      {"half a character at the end", "/srv/caf\xC3",
       "holds the byte <C3>, which is no part of "
       "a UTF-8 character"},
      {"a C1 control",
       "/srv/a\xC2\x9B"
       "b/CALLERS.LOG",
       "holds the C1 control <C2><9B>"},
      {"a right-to-left override",
       "/srv/a\xE2\x80\xAE"
       "b/CALLERS.LOG",
       "holds the bidirectional control <E2><80><AE>"},
      {"a first strong isolate",
       "/srv/a\xE2\x81\xA8"
       "b",
       "holds the bidirectional control "
       "<E2><81><A8>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pathUnitRefusal(row.path), row.refusal);
  }
  EXPECT_EQ(unitFilePath("/srv/100%/%%x"), "/srv/100%%/%%%%x");
  EXPECT_EQ(pathUnitDropIn("/srv/100%/CALLERS.LOG"),
            "[Path]\nPathChanged=\nPathChanged=/srv/100%%/CALLERS.LOG\n");
}

#ifndef _WIN32
const fs::path kSource = KELVANIR_SOURCE_DIR;

// The systemd-analyze of this machine, if any.
std::optional<fs::path> systemdAnalyze() {
  for (const char* place : {"/usr/bin/systemd-analyze", "/bin/systemd-analyze"}) {
    if (fs::exists(place)) return fs::path(place);
  }
  return std::nullopt;
}

// The example units for the instance of /srv/bbs/node1, the path unit with `dropIn` appended
// as systemd appends a drop-in, verified: the tool's output, empty when all is well.
std::string verifiedUnits(const fs::path& analyze, const fs::path& dir, const std::string& dropIn) {
  const std::string instance = "kelvanir@-srv-bbs-node1";
  testing::writeFile(dir / (instance + ".path"),
                     testing::readFile(kSource / "examples/systemd/kelvanir@.path") + dropIn);
  std::string service = testing::readFile(kSource / "examples/systemd/kelvanir@.service");
  const std::string run = "\nExecStart=kelvanir ";
  const std::size_t at = service.find(run);
  if (at != std::string::npos) service.replace(at, run.size() - 1, "\nExecStart=/bin/true ");
  testing::writeFile(dir / (instance + ".service"), service);
  const testing::ProgramRun verified = testing::runProgramIn(
      dir, {"verify", "--man=no", (dir / (instance + ".path")).string()}, {}, analyze);
  return verified.exitStatus == 0 ? "" : verified.standardError + verified.standardOutput;
}

TEST(PathUnitTest, TheDropInNamesTheFileARunOpens) {
  // Layouts of the log around the sample board, whose LogDir is BBS\ (line 5).
  const struct {
    const char* name;
    std::string logDir;
    std::function<void(const fs::path& board)> arrange;  // from the sample's BBS/CALLERS.LOG
    std::string watched;  // the drop-in's path below the board's parent; empty: no drop-in
    std::vector<std::string> arguments;
  } rows[] = {
      {"the sample: LogDir BBS\\", "BBS\\", nullptr, "board/BBS/CALLERS.LOG", {}},
      {"the log in the working directory",
       "",
       [](const fs::path& board) { fs::rename(board / "BBS/CALLERS.LOG", board / "CALLERS.LOG"); },
       "",
       {}},
      {"the log in the working directory by .\\",
       ".\\",
       [](const fs::path& board) { fs::rename(board / "BBS/CALLERS.LOG", board / "CALLERS.LOG"); },
       "",
       {}},
      {"the log on disk as callers.log",
       "",
       [](const fs::path& board) { fs::rename(board / "BBS/CALLERS.LOG", board / "callers.log"); },
       "board/callers.log",
       {}},
      {"a directory in other letter case", "bbs\\", nullptr, "board/BBS/CALLERS.LOG", {}},
      {"..",
       "..\\LOGS\\",
       [](const fs::path& board) {
         fs::create_directories(board.parent_path() / "LOGS");
         fs::rename(board / "BBS/CALLERS.LOG", board.parent_path() / "LOGS/CALLERS.LOG");
       },
       "LOGS/CALLERS.LOG",
       {}},
      {". inside", ".\\BBS\\.\\", nullptr, "board/BBS/CALLERS.LOG", {}},
      {"doubled separators", "BBS\\\\", nullptr, "board/BBS/CALLERS.LOG", {}},
      {"a linked directory",
       "LINKED\\",
       [](const fs::path& board) { fs::create_directory_symlink("BBS", board / "LINKED"); },
       "board/BBS/CALLERS.LOG",
       {}},
      {"a percent sign",
       "LOG%S\\",
       [](const fs::path& board) {
         fs::create_directories(board / "LOG%S");
         fs::rename(board / "BBS/CALLERS.LOG", board / "LOG%S/CALLERS.LOG");
       },
       "board/LOG%%S/CALLERS.LOG",
       {}},
      {"local mode never opens the log", "BBS\\", nullptr, "", {"/L"}},
      {"--user= is checked for a run that opens the log",
       "BBS\\",
       nullptr,
       "board/BBS/CALLERS.LOG",
       {"--user=MARY JONES"}},
  };
  const std::optional<fs::path> analyze = systemdAnalyze();
  if (!analyze) std::cout << "systemd-analyze is not installed: the drop-ins are not verified\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    const fs::path parent = fs::canonical(dir.path());
    const fs::path board = parent / "board";
    fs::create_directories(board);
    testing::copySampleBoard(board);
    testing::replaceConfigurationLine(board, 5, row.logDir);
    if (row.arrange) row.arrange(board);
    std::vector<std::string> arguments = {"--check", "--quiet"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const testing::ProgramRun check = testing::runProgramIn(board, arguments);
    const std::string dropIn =
        row.watched.empty()
            ? ""
            : "[Path]\nPathChanged=\nPathChanged=" + parent.string() + "/" + row.watched + "\n";
    EXPECT_EQ(check.standardOutput, dropIn);
    EXPECT_EQ(check.exitStatus, 0);
    if (analyze && !dropIn.empty()) {
      EXPECT_EQ(verifiedUnits(*analyze, parent, dropIn), "");
    }
  }
}

// Directories that systemd cannot take in a unit file: no drop-in, and a warning says why.
TEST(PathUnitTest, NoDropInForAPathSystemdCannotTake) {
  const struct {
    const char* name;
    std::string directory;  // of the log, in the board, as named on disk and in LogDir
    std::string shown;      // as the warning shows it
    std::string why;
  } rows[] = {
      {"DEL",
       "A\x7F"
       "B",
       "A<7F>B", "holds the control byte <7F>"},
      {"a code page 437 byte", "CAF\x90", "CAF<90>",
       "holds the byte <90>, which is no part of a UTF-8 character"},
      {"a C1 control",
       "A\xC2\x9B"
       "B",
       "A<C2><9B>B", "holds the C1 control <C2><9B>"},
      {"a bidirectional control",
       "A\xE2\x80\xAE"
       "B",
       "A<E2><80><AE>B", "holds the bidirectional control <E2><80><AE>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    const fs::path parent = fs::canonical(dir.path());
    const fs::path board = parent / "board";
    fs::create_directories(board / row.directory);
    testing::copySampleBoard(board);
    fs::rename(board / "BBS/CALLERS.LOG", board / row.directory / "CALLERS.LOG");
    testing::replaceConfigurationLine(board, 5, row.directory + "\\");
    const testing::ProgramRun check = testing::runProgramIn(board, {"--check", "--quiet"});
    EXPECT_EQ(check.standardOutput.find("PathChanged"), std::string::npos);
    const std::string warning = "the log a run reads, " + board.string() + "/" + row.shown +
                                "/CALLERS.LOG, " + row.why +
                                ": a systemd path unit cannot name it, so there is no drop-in "
                                "for one; give its directory and name plain characters\n";
    EXPECT_NE(check.standardOutput.find(warning), std::string::npos) << check.standardOutput;
    EXPECT_EQ(check.exitStatus, 1);
  }
}
#endif

}  // namespace
}  // namespace kelvanir
