// The check against the run, end to end on boards broken the ways that sysops break them: on
// each board the check runs first (it changes nothing, so the run then meets the very board
// the check saw), then the run, and the check must have foreseen the run's end and named its
// cause. Permission cases run as the unprivileged user "nobody", since root ignores modes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/check_against_run.h"
#include "support/run_program.h"
#include "support/run_program_posix.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct BoardDirs {
  fs::path board;  // the run's working directory
  fs::path temp;   // beside it: helpers that are no part of the board
};

struct BoardCase {
  const char* name;
  std::function<void(const BoardDirs&)> prepare;
  bool asNobody = false;     // the board is nobody's, and so are the check and the run
  bool withComspec = false;  // COMSPEC names temp/interpreter, which `prepare` makes
  Foresight foresight = Foresight::filesDecide;
  std::vector<std::string> checkLines;  // whole lines the check's report must hold too
};

void chownTree(const fs::path& root, uid_t uid) {
  ASSERT_EQ(::lchown(root.c_str(), uid, uid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
  }
}

ProgramRun runAs(const BoardDirs& setup, const BoardCase& row,
                 const std::vector<std::string>& args) {
  std::map<std::string, std::string> environment;
  if (row.withComspec) environment["COMSPEC"] = (setup.temp / "interpreter").string();
  if (!row.asNobody) return runProgramIn(setup.board, args, environment);
  // The program is copied where nobody may run it, wherever the build lives.
  const fs::path program = setup.temp / "kelvanir";
  std::vector<std::string> dropped = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      program.string()};
  dropped.insert(dropped.end(), args.begin(), args.end());
  return runProgramIn(setup.board, dropped, environment, "/usr/bin/setpriv");
}

void runBoardCases(const std::vector<BoardCase>& rows) {
  for (const BoardCase& row : rows) {
    SCOPED_TRACE(row.name);
    // Only root can give the board to nobody; as another user these rows cannot be arranged.
    if (row.asNobody && ::geteuid() != 0) continue;
    TempDir temp;
    const BoardDirs setup{temp.path() / "board", temp.path()};
    fs::create_directory(setup.board);
    copySampleBoard(setup.board);
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    if (row.asNobody) {
      fs::copy_file(programPath(), setup.temp / "kelvanir");
      fs::permissions(setup.temp / "kelvanir",
                      fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
      chownTree(setup.board, kNobody);
    }
    row.prepare(setup);
    const Snapshot before = snapshot(setup.board);
    const ProgramRun check = runAs(setup, row, {"--check"});
    EXPECT_EQ(snapshot(setup.board), before) << "the check changed the board";
    const ProgramRun run = runAs(setup, row, {});
    expectCheckForesees(check, run, row.foresight);
    for (const std::string& line : row.checkLines) {
      EXPECT_NE(check.standardOutput.find("\n" + line + "\n"), std::string::npos)
          << "no line: " << line << "\nin:\n"
          << check.standardOutput;
    }
    // Undone, so that the temporary directory can be removed.
    fs::permissions(setup.board, fs::perms::owner_all, fs::perm_options::add);
  }
}

void writeInterpreter(const BoardDirs& setup, const std::string& text, fs::perms mode) {
  writeFile(setup.temp / "interpreter", text);
  fs::permissions(setup.temp / "interpreter", mode);
}

void symlinkAt(const fs::path& link, const fs::path& target) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

void fifoAt(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

constexpr fs::perms kReadWrite =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kExecutable =
    kReadWrite | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// temp/interpreter, the first of `count` scripts, each naming the next in its first line; the
// last names /bin/sh.
void writeScriptChain(const BoardDirs& setup, int count) {
  std::string next = "/bin/sh";
  for (int k = count; k >= 1; --k) {
    const fs::path script =
        k == 1 ? setup.temp / "interpreter" : setup.temp / ("script" + std::to_string(k));
    writeFile(script, "#!" + next + "\nexit 0\n");
    fs::permissions(script, kExecutable);
    next = script.string();
  }
}

TEST(CheckAgainstRunTest, InterpretersThatCannotStart) {
  runBoardCases({
      {"COMSPEC names a file that is not executable",
       [](const BoardDirs& s) { writeInterpreter(s, "#!/bin/sh\n", kReadWrite); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      {"COMSPEC names a directory",
       [](const BoardDirs& s) { fs::create_directory(s.temp / "interpreter"); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      {"COMSPEC names a script whose first line names a missing interpreter",
       [](const BoardDirs& s) { writeInterpreter(s, "#!/no/such/shell\nexit 0\n", kExecutable); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      {"COMSPEC names a script without a first line naming its interpreter",
       [](const BoardDirs& s) { writeInterpreter(s, "exit 0\n", kExecutable); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      {"COMSPEC names a script whose first line has a blank after \"#!\"",
       [](const BoardDirs& s) { writeInterpreter(s, "#! /bin/sh\nexit 0\n", kExecutable); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      // The system follows five scripts, each naming the next in its first line, to a
      // program; a sixth is one too many.
      {"COMSPEC names the first of five scripts",
       [](const BoardDirs& s) { writeScriptChain(s, 5); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      {"COMSPEC names the first of six scripts",
       [](const BoardDirs& s) { writeScriptChain(s, 6); },
       false,
       true,
       Foresight::filesDecide,
       {}},
      // It starts: what it then does is its own, and the check says so.
      {"COMSPEC names a script that starts",
       [](const BoardDirs& s) { writeInterpreter(s, "#!/bin/sh\nexit 0\n", kExecutable); },
       false,
       true,
       Foresight::filesDecide,
       {}},
  });
}

TEST(CheckAgainstRunTest, OutputsThatAreNotFiles) {
  runBoardCases({
      {"a list file that is a FIFO",
       [](const BoardDirs& s) { fifoAt(s.board / "1.DAT"); },
       false,
       false,
       Foresight::filesDecide,
       {"  not reached: the run ends before it sorts the lists (see the last line); SortFlag "
        "\"1\" asks for sorting by the program's own RENAME, SORT and DEL (no COMSPEC, no "
        "\\COMMAND.COM)",
        "  not reached: the run ends before it writes BBS/MSGALL.BBS (see the last line)"}},
      {"MSGALL.BBS a FIFO",
       [](const BoardDirs& s) { fifoAt(s.board / "BBS/MSGALL.BBS"); },
       false,
       false,
       Foresight::filesDecide,
       {}},
      // Written, then refused when the display screen reads it back.
      {"a list file that is a link to /dev/null",
       [](const BoardDirs& s) { symlinkAt(s.board / "1.DAT", "/dev/null"); },
       false,
       false,
       Foresight::filesDecide,
       {"  1.DAT: a device: what it does with the bytes written"}},
      // What a device does with the bytes is the device's: the run meets it.
      {"a list file that is a link to /dev/full",
       [](const BoardDirs& s) { symlinkAt(s.board / "2.DAT", "/dev/full"); },
       false,
       false,
       Foresight::onlyTheRunKnows,
       {"  2.DAT: a device: what it does with the bytes written"}},
      // The list exists once the run has written it, as the same file: so named through "..".
      {"MSGALL.BBS a link to a list that the run writes first",
       [](const BoardDirs& s) { symlinkAt(s.board / "BBS/MSGALL.BBS", "../BBS/../1.DAT"); },
       false,
       false,
       Foresight::filesDecide,
       {}},
      // USERS.DAT, missing, is created empty before MCONF.DAT is opened through the link.
      {"MCONF.DAT a link to a USERS.DAT that the run creates first",
       [](const BoardDirs& s) {
         fs::remove(s.board / "BBS/USERS.DAT");
         symlinkAt(s.board / "BBS/DATA/MCONF.DAT", "./../USERS.DAT");
       },
       false,
       false,
       Foresight::filesDecide,
       {}},
      {"MSGALL.BBS a link to /dev/null",
       [](const BoardDirs& s) { symlinkAt(s.board / "BBS/MSGALL.BBS", "/dev/null"); },
       false,
       false,
       Foresight::filesDecide,
       {}},
  });
}

TEST(CheckAgainstRunTest, HostFilesThatCannotBeUsed) {
  runBoardCases({
      {"USERS.SUP a link into a missing directory",
       [](const BoardDirs& s) {
         symlinkAt(s.board / "BBS/DATA/USERS.SUP", "../../nowhere/USERS.SUP");
       },
       false,
       false,
       Foresight::filesDecide,
       {"  BBS/DATA/USERS.SUP is a symbolic link to \"../../nowhere/USERS.SUP\", which does not "
        "exist"}},
      // A directory is no record file that a run would create.
      {"USERS.SUP a directory",
       [](const BoardDirs& s) {
         fs::remove(s.board / "BBS/DATA/USERS.SUP");
         fs::create_directory(s.board / "BBS/DATA/USERS.SUP");
       },
       false,
       false,
       Foresight::filesDecide,
       {"    USERS.SUP: BBS/DATA/USERS.SUP: a run ends with \"Path/File access error\" (Is a "
        "directory)"}},
      // Opened for writing only, it cannot be read.
      {"USERS.DAT that its user may write but not read",
       [](const BoardDirs& s) {
         fs::permissions(s.board / "BBS/USERS.DAT", fs::perms::owner_write);
       },
       true,
       false,
       Foresight::filesDecide,
       {"  BBS/USERS.DAT is a file owned by nobody with mode 0200, which user nobody may write "
        "but not read"}},
      // Opening a directory for writing is refused before its mode is looked at.
      {"FAREA.DAT a directory that its user may not read",
       [](const BoardDirs& s) {
         fs::remove(s.board / "BBS/DATA/FAREA.DAT");
         fs::create_directory(s.board / "BBS/DATA/FAREA.DAT");
         fs::permissions(s.board / "BBS/DATA/FAREA.DAT", fs::perms::none);
       },
       true,
       false,
       Foresight::filesDecide,
       {}},
      {"MCONF.DAT that its user may write but not read",
       [](const BoardDirs& s) {
         fs::permissions(s.board / "BBS/DATA/MCONF.DAT", fs::perms::owner_write);
       },
       true,
       false,
       Foresight::filesDecide,
       {}},
  });
}

// The program's own sort commands run in the check as in a run: a RENAME that the working
// directory refuses leaves the list as written, and a list that was another name of the
// display screen is a new file once it is sorted.
TEST(CheckAgainstRunTest, TheProgramsOwnSortCommands) {
  runBoardCases({
      {"a working directory that takes no new entry, its lists writable",
       [](const BoardDirs& s) {
         for (const char* list : {"1.DAT", "2.DAT", "3.DAT"}) {
           writeFile(s.board / list, "an earlier list\r\n");
           ASSERT_EQ(::chown((s.board / list).c_str(), kNobody, kNobody), 0);
         }
         fs::permissions(s.board, fs::perms::owner_read | fs::perms::owner_exec);
       },
       true,
       false,
       Foresight::filesDecide,
       {"  1.DAT stays unsorted: a run's RENAME 1.DAT 1.BAK fails (Permission denied), so callers "
        "see its conferences in conference number order"}},
      {"a list that is a hard link to the display screen",
       [](const BoardDirs& s) {
         writeFile(s.board / "BBS/MSGALL.BBS", "an earlier screen\r\n");
         fs::create_hard_link(s.board / "BBS/MSGALL.BBS", s.board / "2.DAT");
       },
       false,
       false,
       Foresight::filesDecide,
       {}},
  });
}

// A board on a nearly full file system: the check reads the room and warns, and the run ends
// with "Disk full" where it runs out. The file system is a small tmpfs of the test's own.
TEST(CheckAgainstRunTest, ANearlyFullFileSystemIsAWarning) {
  TempDir temp;
  const fs::path mount = temp.path() / "small";
  fs::create_directory(mount);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  struct Unmount {
    fs::path path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{mount};
  const fs::path board = mount / "board";
  fs::create_directory(board);
  copySampleBoard(board);
  // No room left: the lists and the screen take about 3 KiB. The outputs of the check and the
  // run go to pipes, since the file system they would be written beside is full.
  struct statvfs room;
  ASSERT_EQ(::statvfs(mount.c_str(), &room), 0);
  const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
  writeFile(mount / "filler", std::string(free, 'x'));
  ASSERT_EQ(::statvfs(mount.c_str(), &room), 0);
  ASSERT_EQ(room.f_bavail, 0u);
  const Snapshot before = snapshot(board);
  std::vector<std::string> environment;
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  const auto plain = [] { return true; };
  const ProgramRun check = runForkedToPipeIn(board, {"--check"}, environment, programPath(), plain);
  EXPECT_EQ(snapshot(board), before) << "the check changed the board";
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_NE(check.standardOutput.find("\n  the file system of the working directory has 0 bytes "
                                      "free for the user who runs the check, less than the "),
            std::string::npos)
      << check.standardOutput;
  const ProgramRun run = runForkedToPipeIn(board, {}, environment, programPath(), plain);
  EXPECT_EQ(fatalReportOf(run.standardOutput), "Disk full in module KLV      at address 1C4A:0350")
      << run.standardOutput << run.standardError;
}

// One case per kind of cause: a file's owner and mode against the user, a directory that
// takes no new file, a file that is missing, a directory where a file is wanted.
TEST(CheckAgainstRunTest, CausesAreNamed) {
  runBoardCases({
      {"MSGALL.BBS left by root in a ScreenDir that nobody may write",
       [](const BoardDirs& s) {
         writeFile(s.board / "BBS/MSGALL.BBS", "an earlier screen\r\n");
         ASSERT_EQ(::chown((s.board / "BBS/MSGALL.BBS").c_str(), 0, 0), 0);
         fs::permissions(s.board / "BBS/MSGALL.BBS", kReadWrite);
       },
       true,
       false,
       Foresight::filesDecide,
       {"  BBS/MSGALL.BBS is a file owned by root with mode 0644, which user nobody may read but "
        "not write",
        "  a run cannot write BBS/MSGALL.BBS: Permission denied; ScreenDir \"BBS\\\" exists"}},
      {"a working directory that takes no new file",
       [](const BoardDirs& s) {
         fs::permissions(s.board, fs::perms::owner_read | fs::perms::owner_exec);
       },
       true,
       false,
       Foresight::filesDecide,
       {"  1.DAT is not there; its directory (the current directory) takes no new entry from "
        "user nobody",
        "  not reached: the run ends before it writes BBS/MSGALL.BBS (see the last line)"}},
      // Its entries cannot be looked up: a new one cannot be made there either.
      {"a ScreenDir that nobody may write but not search",
       [](const BoardDirs& s) {
         replaceConfigurationLine(s.board, 6, "SCREEN\\");
         fs::create_directory(s.board / "SCREEN");
         ASSERT_EQ(::lchown((s.board / "SCREEN").c_str(), kNobody, kNobody), 0);
         fs::permissions(s.board / "SCREEN", fs::perms::owner_read | fs::perms::owner_write);
       },
       true,
       false,
       Foresight::filesDecide,
       {"  SCREEN/MSGALL.BBS is not there; its directory (SCREEN/) takes no new entry from user "
        "nobody"}},
      {"a caller log that nobody may read",
       [](const BoardDirs& s) { fs::permissions(s.board / "BBS/CALLERS.LOG", fs::perms::none); },
       true,
       false,
       Foresight::filesDecide,
       {"  BBS/CALLERS.LOG is a file owned by nobody with mode 0000, which user nobody may "
        "neither read nor write"}},
      {"a missing KELVAN.CFG",
       [](const BoardDirs& s) { fs::remove(s.board / "KELVAN.CFG"); },
       false,
       false,
       Foresight::filesDecide,
       {"  KELVAN.CFG is not there"}},
      {"a list file that is a directory",
       [](const BoardDirs& s) { fs::create_directory(s.board / "3.DAT"); },
       false,
       false,
       Foresight::filesDecide,
       {}},
  });
}

}  // namespace
}  // namespace kelvanir::testing
