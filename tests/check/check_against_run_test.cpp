// The check against the run on every platform: boards broken in ways that need no owner or
// mode of a file, each checked first (the check changes nothing, so the run then meets the
// very board the check saw) and then run; the check must have foreseen the run's end and named
// its cause. The cases that need an unprivileged user are POSIX's own
// (check_against_run_posix_test.cpp), and so is a COMSPEC that names a directory: Windows
// refuses to start it with "Access is denied", Wine with "The system cannot find the file
// specified".
#include "support/check_against_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

struct PortableCase {
  const char* name;
  // Changes the sample board in `board`; `beside` is a directory next to it, no part of it.
  std::function<void(const fs::path& board, const fs::path& beside)> prepare;
  bool withComspec = false;  // COMSPEC names beside/interpreter, which `prepare` makes or not
};

TEST(CheckAgainstRunTest, OnEveryPlatform) {
  const PortableCase rows[] = {
      {"a missing KELVAN.CFG",
       [](const fs::path& board, const fs::path&) { fs::remove(board / "KELVAN.CFG"); }},
      {"KELVAN.CFG a directory",
       [](const fs::path& board, const fs::path&) {
         fs::remove(board / "KELVAN.CFG");
         fs::create_directory(board / "KELVAN.CFG");
       }},
      {"a list file that is a directory",
       [](const fs::path& board, const fs::path&) { fs::create_directory(board / "2.DAT"); }},
      {"USERS.SUP a directory",
       [](const fs::path& board, const fs::path&) {
         fs::remove(board / "BBS" / "DATA" / "USERS.SUP");
         fs::create_directory(board / "BBS" / "DATA" / "USERS.SUP");
       }},
      {"MSGALL.BBS a directory",
       [](const fs::path& board, const fs::path&) {
         fs::create_directory(board / "BBS" / "MSGALL.BBS");
       }},
      {"a DataDir that is not there",
       [](const fs::path& board, const fs::path&) {
         replaceConfigurationLine(board, 4, "NOWHERE\\");
       }},
      {"COMSPEC names a program that is not there", [](const fs::path&, const fs::path&) {}, true},
  };
  for (const PortableCase& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir temp;
    const fs::path board = temp.path() / "board";
    fs::create_directory(board);
    copySampleBoard(board);
    row.prepare(board, temp.path());
    std::map<std::string, std::string> environment;
    if (row.withComspec) environment["COMSPEC"] = (temp.path() / "interpreter").string();
    const Snapshot before = snapshot(board);
    const ProgramRun check = runProgramIn(board, {"--check"}, environment);
    EXPECT_EQ(snapshot(board), before) << "the check changed the board";
    const ProgramRun run = runProgramIn(board, {}, environment);
    expectCheckForesees(check, run, Foresight::filesDecide);
  }
}

}  // namespace
}  // namespace kelvanir::testing
