// The fault reports a sysop meets, end to end on a real disk: each run ends with exit status 0,
// exactly its report on standard output and the line of its cause on standard error, keeps
// every byte it wrote before the failure, and leaves the host files as they were. Permission faults
// run as an unprivileged user (root ignores permissions) and the open-file faults under a low limit
// of open files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/check_against_run.h"
#include "support/notation.h"
#include "support/outside_interpreter_posix.h"
#include "support/process_end_posix.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/run_program_posix.h"
#include "support/snapshot.h"
#include "support/socket_posix.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

// What the run is allowed: an open-file limit, a file-size limit (a disk that fills up), and
// whether it runs as the unprivileged user "nobody" when the tests run as root.
struct Limits {
  std::optional<rlim_t> openFiles;
  std::optional<rlim_t> fileSize;
  bool unprivileged = false;
  std::string comspec;  // the environment's COMSPEC, when not empty
  // A run still going then is killed and fails its case.
  std::chrono::milliseconds deadline = kChildDeadline;
};

Limits openFiles(rlim_t count) {
  Limits limits;
  limits.openFiles = count;
  return limits;
}
Limits fileSize(rlim_t bytes) {
  Limits limits;
  limits.fileSize = bytes;
  return limits;
}
Limits asNobody() {
  Limits limits;
  limits.unprivileged = true;
  return limits;
}

struct Account {
  uid_t uid;
  gid_t gid;
};

// The account to drop to, or nothing when the tests do not run as root (then permissions
// already hold for the tests' own user).
std::optional<Account> unprivilegedAccount() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return Account{nobody->pw_uid, nobody->pw_gid};
}

// Where a child's standard output and error go: files, which its limit on file size cuts like
// any other, or pipes, which no such limit cuts (for the check's report).
enum class Output { file, pipe };

// Runs the program with `arguments` in `directory` under `limits`, with standard input from
// /dev/null and standard output and error as `output` says.
ProgramRun runLimited(const fs::path& directory, const Limits& limits,
                      const std::vector<std::string>& arguments, Output output) {
  // The program is copied beside the directory, so that an unprivileged user can run it
  // wherever the build lives.
  const fs::path program = directory.parent_path() / (directory.filename().string() + ".kelvanir");
  fs::copy_file(programPath(), program, fs::copy_options::overwrite_existing);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  std::optional<Account> account;
  if (limits.unprivileged) account = unprivilegedAccount();
  std::vector<std::string> environment = {"PATH="};
  if (const char* path = std::getenv("PATH")) environment.front() += path;
  if (!limits.comspec.empty()) environment.push_back("COMSPEC=" + limits.comspec);

  const auto prepare = [&] {
    // The program itself ignores SIGXFSZ, so that a write past a file-size limit fails with
    // EFBIG; the default disposition is given here, so that the cases show it does.
    ::signal(SIGXFSZ, SIG_DFL);
    if (limits.fileSize) {
      const rlimit limit{*limits.fileSize, *limits.fileSize};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    if (account && (::setgroups(0, nullptr) != 0 || ::setgid(account->gid) != 0 ||
                    ::setuid(account->uid) != 0)) {
      return false;
    }
    if (limits.openFiles) {
      const rlimit limit{*limits.openFiles, *limits.openFiles};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return true;
  };
  const ProgramRun run =
      output == Output::pipe
          ? runForkedToPipeIn(directory, arguments, environment, program, prepare, limits.deadline)
          : runForkedIn(directory, arguments, environment, program, prepare, limits.deadline);
  fs::remove(program);
  return run;
}

const std::string kChatterLine = "Chatter" + std::string(26, ' ') + "0001<ALIAS>\r\n";
const std::string kGeneralLine =
    "General" + std::string(26, ' ') + "0002" + std::string(7, ' ') + "\r\n";

// The board: MARY JONES of level 20 logged on last; conference 1 of network ECHONET allows
// aliases, conference 2 needs the supplement test, which her USERS.SUP record passes. Network 1
// is EchoNet; further networks receive nothing.
struct Board {
  std::string userDir, dataDir, logDir, screenDir;
  int networks = 1;
  std::string sortFlag = "0";
  bool localMode = false;  // run with /L: the first user is the caller
};

// A board whose one directory setting `field` is `dir`; the others are the current directory.
Board withDir(std::string Board::*field, std::string dir) {
  Board board;
  board.*field = std::move(dir);
  return board;
}
Board withUserDir(std::string dir) { return withDir(&Board::userDir, std::move(dir)); }
Board inLocalMode(Board board) {
  board.localMode = true;
  return board;
}
Board withDataDir(std::string dir) { return withDir(&Board::dataDir, std::move(dir)); }
Board withLogDir(std::string dir) { return withDir(&Board::logDir, std::move(dir)); }
Board withScreenDir(std::string dir) { return withDir(&Board::screenDir, std::move(dir)); }
Board withNetworks(int count) {
  Board board;
  board.networks = count;
  return board;
}

void writeBoard(const fs::path& dir, const Board& board) {
  std::vector<std::string> lines = {"Fault test board",
                                    "",
                                    board.userDir,
                                    board.dataDir,
                                    board.logDir,
                                    board.screenDir,
                                    "",
                                    "",
                                    board.sortFlag,
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    ""};
  lines.insert(lines.end(), {"EchoNet", "Echo Net"});
  for (int k = 2; k <= board.networks; ++k) {
    lines.push_back("Other" + std::to_string(k));
    lines.push_back("Other net " + std::to_string(k));
  }
  writeFile(dir / "KELVAN.CFG", crlfLines(lines));
  writeFile(dir / "USERS.DAT", UserRecordBuilder().name("MARY JONES").security(20).bytes());
  writeFile(dir / "CALLERS.LOG",
            crlfLines({"JOHN SMITH logged on at 10:02", "MARY JONES logged on at 10:45"}));
  writeFile(dir / "MCONF.DAT", joinRecords({ConferenceRecordBuilder()
                                                .name("Chatter")
                                                .network("ECHONET")
                                                .security(10)
                                                .alias(1)
                                                .bytes(),
                                            ConferenceRecordBuilder()
                                                .name("General")
                                                .network("ECHONET")
                                                .supplementCheck(1)
                                                .bytes()}));
  writeFile(dir / "FAREA.DAT", std::string(1280, '\0'));
  writeFile(dir / "USERS.SUP", SupplementBuilder(1, 2, 1).access(1, 2, 1).bytes());
  writeFile(dir / "MSGALL.BBS", "an earlier screen\r\n");
}

constexpr const char* kAnyContent = "<any content>";
// An entry that the run removes.
constexpr const char* kRemoved = "<removed>";

struct FaultCase {
  std::string name;
  Board board;
  std::function<void(const fs::path&)> prepare;  // changes to the board before the run
  Limits limits;
  std::string report;  // exactly what standard output holds
  // The entries the run creates or changes, with their content afterwards; every other entry
  // must be as it was. kAnyContent: a file that the run rewrites, checked elsewhere; kRemoved:
  // an entry that the run removes.
  std::map<std::string, std::string> changes;
  // The line that names the report's cause on standard error, without "kelvanir: " and its
  // line end; empty for a run without a report, whose standard error is empty.
  std::string cause;
  // Whether the files decide the run's end, as the check must foresee it.
  Foresight foresight = Foresight::filesDecide;
  // A line that the check's report holds (without its line end), when not empty.
  std::string checkSays = {};
};

void runFaultCases(const std::vector<FaultCase>& cases) {
  for (const FaultCase& fault : cases) {
    SCOPED_TRACE(fault.name);
    if (fault.limits.unprivileged && ::geteuid() == 0 && !unprivilegedAccount()) {
      ADD_FAILURE() << "running as root and no user \"nobody\" to drop to";
      continue;
    }
    TempDir dir;
    // The unprivileged user may create files here; the board's own files stay root's.
    fs::permissions(dir.path(), fs::perms::all);
    writeBoard(dir.path(), fault.board);
    if (fault.prepare) fault.prepare(dir.path());
    const Snapshot before = snapshot(dir.path());

    // The check first, on the very board the run then meets, under the same limits: it
    // changes nothing. Its report goes to a pipe, which the limit on file size does not cut.
    const std::vector<std::string> local =
        fault.board.localMode ? std::vector<std::string>{"/L"} : std::vector<std::string>{};
    std::vector<std::string> checkArguments = {"--check"};
    checkArguments.insert(checkArguments.end(), local.begin(), local.end());
    const ProgramRun check = runLimited(dir.path(), fault.limits, checkArguments, Output::pipe);
    EXPECT_EQ(snapshot(dir.path()), before) << "the check changed the board";
    if (!fault.checkSays.empty()) {
      EXPECT_NE(check.standardOutput.find("\n" + fault.checkSays + "\n"), std::string::npos)
          << check.standardOutput;
    }

    const ProgramRun run = runLimited(dir.path(), fault.limits, local, Output::file);
    // The limits on file size and open files are read before a run and predicted like a
    // file's answer.
    expectCheckForesees(check, run, fault.foresight);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput, fault.report);
    EXPECT_EQ(run.standardError, fault.cause.empty() ? "" : "kelvanir: " + fault.cause + "\n");
    Snapshot after = snapshot(dir.path());
    Snapshot expected = before;
    for (const auto& [name, content] : fault.changes) {
      const auto found = after.find(name);
      if (content == kRemoved) {
        expected.erase(name);
        continue;
      }
      if (content == kAnyContent) {
        ASSERT_NE(found, after.end()) << name;
        expected[name] = found->second;
        continue;
      }
      const std::string mode =
          found == after.end() ? "" : found->second.substr(found->second.rfind(" mode "));
      expected[name] = content + mode;
    }
    for (const auto& [name, value] : expected) {
      const auto found = after.find(name);
      if (found == after.end()) {
        ADD_FAILURE() << name << " is missing after the run";
      } else {
        EXPECT_EQ(found->second, value) << name;
      }
    }
    for (const auto& [name, value] : after) {
      if (!expected.count(name)) ADD_FAILURE() << name << " was created by the run";
    }
  }
}

void symlinkTo(const fs::path& link, const fs::path& target) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

TEST(FaultMatrixTest, DiskFull) {
  runFaultCases({
      {"the screen file's disk is full",
       {},
       [](const fs::path& dir) { symlinkTo(dir / "MSGALL.BBS", "/dev/full"); },
       {},
       "\r\nDisk full in module KLV      at address 1C4A:0538\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine}},
       "cannot write MSGALL.BBS: No space left on device",
       Foresight::onlyTheRunKnows},
      // A file-size limit of 200 bytes fills the disk part-way through the screen: the first
      // 200 bytes stay, that is PageHead's line end, a rule line, the title line and a space
      // and 70 bytes 205 of the second rule line.
      {"the disk fills up part-way through the screen",
       {},
       nullptr,
       fileSize(200),
       "\r\nDisk full in module KLV      at address 1C4A:0538\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine},
        {"MSGALL.BBS", "\r\n " + std::string(78, '\xCD') + "\r\n" + std::string(36, ' ') +
                           "Echo Net\r\n " + std::string(70, '\xCD')}},
       "cannot write MSGALL.BBS: File too large"},
      // A limit of 60 bytes (the report needs 54): the first list line (46 bytes) and 14
      // bytes of the second stay.
      {"the disk fills up part-way through a list file",
       {},
       nullptr,
       fileSize(60),
       "\r\nDisk full in module KLV      at address 1C4A:0350\r\n",
       {{"1.DAT", kChatterLine + "General" + std::string(7, ' ')}},
       "cannot write 1.DAT: File too large"},
      {"a list file's disk is full",
       {},
       [](const fs::path& dir) { symlinkTo(dir / "1.DAT", "/dev/full"); },
       {},
       "\r\nDisk full in module KLV      at address 1C4A:0350\r\n",
       {},
       "cannot write 1.DAT: No space left on device",
       Foresight::onlyTheRunKnows},
  });
}

TEST(FaultMatrixTest, FilesThatCannotBeOpened) {
  runFaultCases({
      {"the list file 1.DAT is a directory",
       {},
       [](const fs::path& dir) { fs::create_directory(dir / "1.DAT"); },
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0318\r\n",
       {},
       "cannot open 1.DAT for writing: Is a directory"},
      {"a read-only list file",
       withNetworks(2),
       [](const fs::path& dir) {
         writeFile(dir / "2.DAT", "an earlier list\r\n");
         fs::permissions(dir / "2.DAT",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       asNobody(),
       "\r\nPath/File access error in module KLV      at address 1C4A:0318\r\n",
       {{"1.DAT", ""}},
       "cannot open 2.DAT for writing: Permission denied"},
      {"an unreadable caller log",
       {},
       [](const fs::path& dir) { fs::permissions(dir / "CALLERS.LOG", fs::perms::none); },
       asNobody(),
       "\r\nPath/File access error in module KLV      at address 1C4A:0210\r\n",
       {},
       "cannot open CALLERS.LOG for reading: Permission denied"},
  });
}

void hardLinkTo(const fs::path& link, const fs::path& target) {
  fs::remove(link);
  fs::create_hard_link(target, link);
}

// An output that is another name of a file the run reads (or has written) is refused before
// it is emptied, and every host file keeps its bytes.
TEST(FaultMatrixTest, OutputsThatAreInputs) {
  const std::string listRefused =
      "\r\nPath/File access error in module KLV      at address 1C4A:0318\r\n";
  const std::string screenRefused =
      "\r\nPath/File access error in module KLV      at address 1C4A:0510\r\n";
  const std::map<std::string, std::string> listWritten = {{"1.DAT", kChatterLine + kGeneralLine}};
  const auto link = [](const char* name, const char* target, bool hard) {
    return [=](const fs::path& dir) {
      if (hard) {
        hardLinkTo(dir / name, dir / target);
      } else {
        symlinkTo(dir / name, target);
      }
    };
  };
  runFaultCases({
      {"1.DAT a symbolic link to USERS.DAT",
       {},
       link("1.DAT", "USERS.DAT", false),
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: the same file as one this run reads or has written"},
      {"1.DAT a hard link to USERS.DAT",
       {},
       link("1.DAT", "USERS.DAT", true),
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: the same file as one this run reads or has written"},
      {"1.DAT a symbolic link to CALLERS.LOG",
       {},
       link("1.DAT", "CALLERS.LOG", false),
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: the same file as one this run reads or has written"},
      {"1.DAT a symbolic link to KELVAN.CFG",
       {},
       link("1.DAT", "KELVAN.CFG", false),
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: the same file as one this run reads or has written"},
      {"3.DAT a symbolic link to MCONF.DAT, not yet opened",
       withNetworks(3),
       link("3.DAT", "MCONF.DAT", false),
       {},
       listRefused,
       {{"1.DAT", ""}, {"2.DAT", ""}},
       "cannot open 3.DAT for writing: the same file as one this run reads or has written"},
      {"3.DAT a hard link to MCONF.DAT",
       withNetworks(3),
       link("3.DAT", "MCONF.DAT", true),
       {},
       listRefused,
       {{"1.DAT", ""}, {"2.DAT", ""}},
       "cannot open 3.DAT for writing: the same file as one this run reads or has written"},
      {"2.DAT a hard link to FAREA.DAT",
       withNetworks(2),
       link("2.DAT", "FAREA.DAT", true),
       {},
       listRefused,
       {{"1.DAT", ""}},
       "cannot open 2.DAT for writing: the same file as one this run reads or has written"},
      {"1.DAT a link to a USERS.SUP found by case",
       withDataDir("bbs\\"),
       [](const fs::path& dir) {
         fs::create_directory(dir / "BBS");
         fs::rename(dir / "USERS.SUP", dir / "BBS" / "users.sup");
         fs::rename(dir / "MCONF.DAT", dir / "BBS" / "MCONF.DAT");
         fs::rename(dir / "FAREA.DAT", dir / "BBS" / "FAREA.DAT");
         symlinkTo(dir / "1.DAT", "BBS/users.sup");
       },
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: the same file as one this run reads or has written"},
      {"MSGALL.BBS a symbolic link to USERS.DAT",
       {},
       link("MSGALL.BBS", "USERS.DAT", false),
       {},
       screenRefused,
       listWritten,
       "cannot open MSGALL.BBS for writing: the same file as one this run reads or has written"},
      {"MSGALL.BBS a hard link to MCONF.DAT",
       {},
       link("MSGALL.BBS", "MCONF.DAT", true),
       {},
       screenRefused,
       listWritten,
       "cannot open MSGALL.BBS for writing: the same file as one this run reads or has written"},
      {"MSGALL.BBS a symbolic link to the list just written",
       {},
       link("MSGALL.BBS", "1.DAT", false),
       {},
       screenRefused,
       listWritten,
       "cannot open MSGALL.BBS for writing: the same file as one this run reads or has written"},
      {"MSGALL.BBS a symbolic link to the list just written, by its absolute path",
       {},
       [](const fs::path& dir) { symlinkTo(dir / "MSGALL.BBS", dir / "1.DAT"); },
       {},
       screenRefused,
       listWritten,
       "cannot open MSGALL.BBS for writing: the same file as one this run reads or has written"},
      // Following the link would create the target, which could be a host file's name.
      {"1.DAT a symbolic link to nothing",
       {},
       link("1.DAT", "NEWHOST.DAT", false),
       {},
       listRefused,
       {},
       "cannot open 1.DAT for writing: a symbolic link to a file that does not exist"},
      {"MSGALL.BBS a symbolic link to nothing",
       {},
       link("MSGALL.BBS", "GONE/USERS.DAT", false),
       {},
       screenRefused,
       listWritten,
       "cannot open MSGALL.BBS for writing: a symbolic link to a file that does not exist"},
  });
}

// A link to a file that the run does not read is the sysop's own arrangement and is followed.
TEST(FaultMatrixTest, LinksToOtherFilesAreFollowed) {
  runFaultCases({
      {"1.DAT and MSGALL.BBS links into another directory",
       {},
       [](const fs::path& dir) {
         fs::create_directory(dir / "mine");
         writeFile(dir / "mine" / "one.txt", "an old list\r\n");
         symlinkTo(dir / "1.DAT", "mine/one.txt");
         symlinkTo(dir / "MSGALL.BBS", "mine/screen.txt");
         writeFile(dir / "mine" / "screen.txt", "");
       },
       {},
       "",
       {{"mine/one.txt", kChatterLine + kGeneralLine}, {"mine/screen.txt", kAnyContent}},
       ""},
  });
}

// Preparations that put something other than a regular file at `name`: a FIFO without a
// writer, or a symbolic link to the device `device`.
std::function<void(const fs::path&)> fifo(const char* name) {
  return [=](const fs::path& dir) {
    fs::remove(dir / name);
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
  };
}
std::function<void(const fs::path&)> device(const char* name, const char* device) {
  return [=](const fs::path& dir) { symlinkTo(dir / name, device); };
}

// A text input that is no regular file could never end (/dev/zero) or never start (a FIFO
// without a writer): it is refused when opened, as a directory is.
TEST(FaultMatrixTest, TextInputsThatAreNotRegularFiles) {
  const std::string logRefused =
      "\r\nPath/File access error in module KLV      at address 1C4A:0210\r\n";
  const std::string configurationRefused =
      "\r\nPath/File access error in module KLV      at address 1C4A:0110\r\n";
  runFaultCases({
      {"CALLERS.LOG is /dev/zero",
       {},
       device("CALLERS.LOG", "/dev/zero"),
       {},
       logRefused,
       {},
       "cannot open CALLERS.LOG for reading: not a regular file"},
      {"CALLERS.LOG is a FIFO without a writer",
       {},
       fifo("CALLERS.LOG"),
       {},
       logRefused,
       {},
       "cannot open CALLERS.LOG for reading: not a regular file"},
      {"KELVAN.CFG is /dev/zero",
       {},
       device("KELVAN.CFG", "/dev/zero"),
       {},
       configurationRefused,
       {},
       "cannot open KELVAN.CFG for reading: not a regular file"},
      {"KELVAN.CFG is a FIFO without a writer",
       {},
       fifo("KELVAN.CFG"),
       {},
       configurationRefused,
       {},
       "cannot open KELVAN.CFG for reading: not a regular file"},
      // The list is written to the device, but the screen cannot read it back.
      {"1.DAT is /dev/null",
       {},
       device("1.DAT", "/dev/null"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0518\r\n",
       {{"MSGALL.BBS", ""}},
       "cannot open 1.DAT for reading: not a regular file"},
  });
}

// A missing host file whose name is a symbolic link to nothing is not created: its target may be
// anywhere. Here it lies in a folder of the test's own outside the board, which must stay empty.
TEST(FaultMatrixTest, HostFilesThatAreLinksToNothing) {
  TempDir outside;
  const fs::path elsewhere = outside.path() / "elsewhere";
  fs::create_directory(elsewhere);
  const auto linkOut = [&](const char* name) {
    return [=](const fs::path& dir) { symlinkTo(dir / name, elsewhere / name); };
  };
  runFaultCases({
      {"USERS.DAT a link to nothing",
       {},
       linkOut("USERS.DAT"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open USERS.DAT for reading: a symbolic link to a file that does not exist"},
      {"USERS.SUP a link to nothing",
       {},
       linkOut("USERS.SUP"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0340\r\n",
       {{"1.DAT", kChatterLine}},
       "cannot open USERS.SUP for reading: a symbolic link to a file that does not exist"},
      {"MCONF.DAT a link to nothing, run as another user",
       {},
       linkOut("MCONF.DAT"),
       asNobody(),
       "\r\nPath/File access error in module KLV      at address 1C4A:0320\r\n",
       {{"1.DAT", ""}},
       "cannot open MCONF.DAT for reading: a symbolic link to a file that does not exist"},
  });
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Record and byte files must be regular files like the text inputs: a FIFO, a socket or a
// device is refused when it is opened.
TEST(FaultMatrixTest, RecordFilesThatAreNotRegularFiles) {
  const auto socketAt = [](const char* name) {
    return [=](const fs::path& dir) {
      fs::remove(dir / name);
      testing::makeSocket(dir / name);
    };
  };
  runFaultCases({
      {"USERS.SUP a FIFO",
       {},
       fifo("USERS.SUP"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0340\r\n",
       {{"1.DAT", kChatterLine}},
       "cannot open USERS.SUP for reading: not a regular file"},
      {"USERS.SUP a socket",
       {},
       socketAt("USERS.SUP"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0340\r\n",
       {{"1.DAT", kChatterLine}},
       "cannot open USERS.SUP for reading: not a regular file"},
      {"MCONF.DAT a socket",
       {},
       socketAt("MCONF.DAT"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0320\r\n",
       {{"1.DAT", ""}},
       "cannot open MCONF.DAT for reading: not a regular file"},
      {"USERS.DAT a FIFO",
       {},
       fifo("USERS.DAT"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open USERS.DAT for reading: not a regular file"},
      {"FAREA.DAT is /dev/zero",
       {},
       device("FAREA.DAT", "/dev/zero"),
       {},
       "\r\nPath/File access error in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open FAREA.DAT for reading: not a regular file"},
  });
}

// An interpreter whose SORT never ends, with a child of its own: the program waits the full
// minute, ends both, puts the list back and goes on to the screen.
// Waits for the program's real limit of one minute, so it is left out of the default suite
// and runs in the slow set (tests/slow.sh); the limit's logic is tested with a short limit in
// the interpreter's own tests.
TEST(FaultMatrixTest, DISABLED_AnInterpreterThatNeverEnds) {
  TempDir side;
  const fs::path childPid = side.path() / "child.pid";
  const fs::path interpreter = writeInterpreterWithSort(
      side.path(), "sleep 1000 & echo $! >" + childPid.string() + "; sleep 1000");
  Board board;
  board.sortFlag = "1";
  Limits limits;
  limits.comspec = interpreter.string();
  limits.deadline = std::chrono::seconds(90);
  runFaultCases({{"SORT sleeps for ever",
                  board,
                  nullptr,
                  limits,
                  "",
                  {{"1.DAT", kChatterLine + kGeneralLine}, {"MSGALL.BBS", kAnyContent}},
                  ""}});
  ASSERT_TRUE(fileExists(childPid));
  EXPECT_TRUE(endsSoon(static_cast<pid_t>(std::stoi(readFile(childPid)))))
      << "the interpreter's child still runs";
}

// The display screen of the board with both conferences listed, as the sort leaves them.
const std::string kBoardScreen = decodeNotation(
    "\n"
    "{1}{=78}\n"
    "{36}Echo Net\n"
    "{1}{=78}\n"
    "{1}0001{1}Chatter <ALIAS>{18}{|}{1}0002{1}General{26}\n"
    "{1}{=78}\n"
    "{34}Page 1 of 1\n"
    "{1}{=78}\n"
    "\n");

// A list's name and its backup's are the program's own, taken exactly as it writes them: a
// 1.dat beside 1.DAT is some other file, which the run neither reads, nor shows, nor changes,
// whichever interpreter sorts.
TEST(FaultMatrixTest, ASecondNameOfAListByCase) {
  TempDir side;
  Board board;
  board.sortFlag = "1";
  Limits outside;
  // An outside interpreter as DOS has it, on a file system that tells names apart by case: mv,
  // sort and rm take every name exactly as given.
  outside.comspec =
      writeInterpreterWithSort(side.path(), "LC_ALL=C sort -s -f <\"${2#<}\" >\"${3#>}\"").string();
  const auto plainFile = [](const fs::path& dir) {
    writeFile(dir / "1.dat", "a file of the sysop's own\r\n");
  };
  const auto linkToLog = [](const fs::path& dir) { symlinkTo(dir / "1.dat", "CALLERS.LOG"); };
  const auto bothCases = [](const fs::path& dir) {
    writeFile(dir / "1.dat", "a file of the sysop's own\r\n");
    writeFile(dir / "1.bak", "an old backup of the sysop's own\r\n");
  };
  const std::map<std::string, std::string> sorted = {{"1.DAT", kChatterLine + kGeneralLine},
                                                     {"MSGALL.BBS", kBoardScreen}};
  runFaultCases({
      {"1.dat a plain file, the own interpreter", board, plainFile, {}, "", sorted, ""},
      {"1.dat a link to CALLERS.LOG, the own interpreter", board, linkToLog, {}, "", sorted, ""},
      {"1.dat and 1.bak plain files, the own interpreter", board, bothCases, {}, "", sorted, ""},
      {"1.dat a plain file, an outside interpreter", board, plainFile, outside, "", sorted, ""},
      {"1.dat a link to CALLERS.LOG, an outside interpreter", board, linkToLog, outside, "", sorted,
       ""},
  });
}

// A SORT that changes the backup as well: the list is checked against the lines the run wrote,
// and when neither the list nor its backup holds them the run ends with a report of its own,
// never with a short list shown as complete. Whatever the backup holds then is the list.
TEST(FaultMatrixTest, ASortThatChangesTheBackupToo) {
  TempDir side;
  Board board;
  board.sortFlag = "1";
  const auto using_ = [&](const char* name, const std::string& sortBody) {
    Limits limits;
    limits.comspec = writeInterpreterWithSort(side.path() / name, sortBody).string();
    return limits;
  };
  fs::create_directory(side.path() / "empties");
  fs::create_directory(side.path() / "shortens");
  fs::create_directory(side.path() / "sorts");
  const std::string checkFailed =
      "\r\nDevice I/O error in module KLV      at address 1C4A:0428\r\n";
  const std::string kNeitherHoldsTheLines =
      "1.DAT after the sort commands: neither it nor 1.BAK holds the lines the run wrote";
  runFaultCases({
      {"SORT empties the list and the backup",
       board,
       nullptr,
       using_("empties", ": >1.BAK; : >1.DAT"),
       checkFailed,
       {{"1.DAT", ""}},
       kNeitherHoldsTheLines,
       Foresight::onlyTheRunKnows},
      {"SORT cuts the list and the backup to one line",
       board,
       nullptr,
       using_("shortens", "head -n 1 1.BAK >1.NEW; mv 1.NEW 1.BAK; cp 1.BAK 1.DAT"),
       checkFailed,
       {{"1.DAT", kChatterLine}},
       kNeitherHoldsTheLines,
       Foresight::onlyTheRunKnows},
      {"SORT sorts, then empties the backup",
       board,
       nullptr,
       using_("sorts", "LC_ALL=C sort <1.BAK >1.DAT; : >1.BAK"),
       "",
       {{"1.DAT", kChatterLine + kGeneralLine}, {"MSGALL.BBS", kBoardScreen}},
       ""},
  });
}

// An interpreter that leaves a child running in the background, writing to the list: what is
// left of its process group ends when it does, before the list is checked.
TEST(FaultMatrixTest, AnInterpreterThatLeavesAWriterBehind) {
  TempDir side;
  const fs::path writerPid = side.path() / "writer.pid";
  Board board;
  board.sortFlag = "1";
  Limits limits;
  limits.comspec = writeInterpreterWithSort(side.path(),
                                            "LC_ALL=C sort <1.BAK >1.DAT; (while :; do echo junk "
                                            ">>1.DAT; done) & echo $! >" +
                                                writerPid.string())
                       .string();
  runFaultCases({{"a writer left in the background",
                  board,
                  nullptr,
                  limits,
                  "",
                  {{"1.DAT", kChatterLine + kGeneralLine}, {"MSGALL.BBS", kBoardScreen}},
                  ""}});
  ASSERT_TRUE(fileExists(writerPid));
  const auto writer = static_cast<pid_t>(std::stoi(readFile(writerPid)));
  EXPECT_TRUE(endsSoon(writer)) << "the interpreter's writer outlived its command";
  ::kill(writer, SIGKILL);  // whatever a failure left running
}

TEST(FaultMatrixTest, DirectoriesThatAreNotThere) {
  const auto notADirectory = [](const fs::path& dir) { writeFile(dir / "NOTADIR", "a file"); };
  runFaultCases({
      {"UserDir names a file",
       withUserDir("NOTADIR\\"),
       notADirectory,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open NOTADIR\\USERS.DAT for reading: Not a directory"},
      // Local mode opens USERS.DAT in a step of its own, reported at the same location.
      {"UserDir names a file, in local mode",
       inLocalMode(withUserDir("NOTADIR\\")),
       notADirectory,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open NOTADIR\\USERS.DAT for reading: Not a directory"},
      {"DataDir names a file",
       withDataDir("notadir\\"),
       notADirectory,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open notadir\\FAREA.DAT for reading: Not a directory"},
      {"LogDir names a file",
       withLogDir("NOTADIR\\"),
       notADirectory,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0210\r\n",
       {},
       "cannot open NOTADIR\\CALLERS.LOG for reading: Not a directory"},
      {"ScreenDir names a file",
       withScreenDir("NOTADIR\\"),
       notADirectory,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0510\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine}},
       "cannot open NOTADIR\\MSGALL.BBS for writing: Not a directory"},
      {"LogDir names a missing directory",
       withLogDir("MISSING\\"),
       nullptr,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0210\r\n",
       {},
       "cannot open MISSING\\CALLERS.LOG for reading: No such file or directory"},
      {"a drive letter is a name like any other",
       withScreenDir("C:\\BBS\\"),
       nullptr,
       {},
       "\r\nPath not found in module KLV      at address 1C4A:0510\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine}},
       "cannot open C:\\BBS\\MSGALL.BBS for writing: No such file or directory"},
  });
}

TEST(FaultMatrixTest, BadFileNames) {
  runFaultCases({
      {"a vertical bar in DataDir",
       withDataDir("bbs|data\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open bbs|data\\FAREA.DAT for reading: the name holds \"|\", which a file name "
       "cannot hold"},
      {"a plus sign in UserDir",
       withUserDir("users+\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open users+\\USERS.DAT for reading: the name holds \"+\", which a file name cannot "
       "hold"},
      {"a plus sign in UserDir, in local mode",
       inLocalMode(withUserDir("users+\\")),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0220\r\n",
       {},
       "cannot open users+\\USERS.DAT for reading: the name holds \"+\", which a file name cannot "
       "hold"},
      {"a semicolon in LogDir",
       withLogDir("lo;g\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0210\r\n",
       {},
       "cannot open lo;g\\CALLERS.LOG for reading: the name holds \";\", which a file name cannot "
       "hold"},
      {"an equals sign in ScreenDir",
       withScreenDir("scr=een\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0510\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine}},
       "cannot open scr=een\\MSGALL.BBS for writing: the name holds \"=\", which a file name "
       "cannot hold"},
      {"a colon not after a drive letter",
       withDataDir("bbs:\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open bbs:\\FAREA.DAT for reading: the name holds \":\" other than right after a "
       "drive letter at its start"},
      {"a TAB byte in DataDir",
       withDataDir("bbs\tdata\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open bbs<09>data\\FAREA.DAT for reading: the name holds the control byte 9"},
      {"a quotation mark in ScreenDir",
       withScreenDir("\"screens\"\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0510\r\n",
       {{"1.DAT", kChatterLine + kGeneralLine}},
       "cannot open \"screens\"\\MSGALL.BBS for writing: the name holds \"\"\", which a file name "
       "cannot hold"},
      {"a wildcard",
       withDataDir("*\\"),
       nullptr,
       {},
       "\r\nBad file name in module KLV      at address 1C4A:0310\r\n",
       {},
       "cannot open *\\FAREA.DAT for reading: the name holds \"*\", which a file name cannot hold"},
  });
}

// With 20 networks the scan holds up to 23 descriptors at once: the run lock's (the working
// directory), the 20 list files, MCONF.DAT and USERS.SUP. Besides standard input, output and
// error, a limit of N open files leaves N - 3.
TEST(FaultMatrixTest, TooManyOpenFiles) {
  std::map<std::string, std::string> firstSeven, allTwenty, chatterWritten, complete;
  for (int k = 1; k <= 20; ++k) {
    const std::string name = std::to_string(k) + ".DAT";
    if (k <= 7) firstSeven[name] = "";
    allTwenty[name] = "";
    chatterWritten[name] = k == 1 ? kChatterLine : "";
    complete[name] = k == 1 ? kChatterLine + kGeneralLine : "";
  }
  complete["MSGALL.BBS"] = kAnyContent;
  runFaultCases({
      // A text output: the 8th list file.
      {"11 files: the list files run out", withNetworks(20), nullptr, openFiles(11),
       "\r\nToo many files in module KLV      at address 1C4A:0318\r\n", firstSeven,
       "cannot open 8.DAT for writing: Too many open files"},
      // A record file: MCONF.DAT after all 20 list files.
      {"24 files: no room for MCONF.DAT", withNetworks(20), nullptr, openFiles(24),
       "\r\nPath/File access error in module KLV      at address 1C4A:0320\r\n", allTwenty,
       "cannot open MCONF.DAT for reading: Too many open files"},
      // A byte file: USERS.SUP for conference 2, after conference 1 was written.
      {"25 files: no room for USERS.SUP", withNetworks(20), nullptr, openFiles(25),
       "\r\nPath/File access error in module KLV      at address 1C4A:0340\r\n", chatterWritten,
       "cannot open USERS.SUP for reading: Too many open files"},
      {"26 files: room for all 23", withNetworks(20), nullptr, openFiles(26), "", complete, ""},
  });
}

// The backup's name is the program's own: a k.BAK left before the run is removed by its own
// name (a link as a link, anything but a directory), unless it is one of the lists this run
// wrote, or cannot be removed; then that network's sort commands are skipped with one message,
// nothing is removed, and its list stays unsorted. The check foresees the message. Each
// arrangement with the program's own interpreter and with one that moves files into
// directories, as mv does.
TEST(FaultMatrixTest, BackupsThatAreNotStaleFiles) {
  TempDir side;
  Board board;
  board.sortFlag = "1";
  Board two = withNetworks(2);
  two.sortFlag = "1";
  const std::string list = kChatterLine + kGeneralLine;
  const std::string skipped = "; network 1's sort commands are skipped and 1.DAT stays unsorted";
  const std::string sameAsList1 = "1.BAK is the same file as the list 1.DAT that this run wrote" +
                                  skipped + ", and nothing is removed";
  const std::string isADirectory = "cannot remove the stale backup 1.BAK: Is a directory" + skipped;
  // A case whose run skips network 1's sort commands with `message`, as its check says.
  const auto skippedSort = [](std::string name, const Board& on,
                              std::function<void(const fs::path&)> prepare, const Limits& under,
                              std::map<std::string, std::string> changes,
                              const std::string& message) {
    return FaultCase{
        std::move(name),
        on,
        std::move(prepare),
        under,
        "",
        std::move(changes),
        message,
        Foresight::filesDecide,
        "  network 1: a run skips its sort commands and says on standard error: kelvanir: " +
            message};
  };
  const auto stale = [](const fs::path& dir) { writeFile(dir / "1.BAK", "STALE\r\n"); };
  const std::map<std::string, std::function<void(const fs::path&)>> sameFile = {
      {"1.DAT a link to 1.BAK",
       [=](const fs::path& dir) {
         stale(dir);
         symlinkTo(dir / "1.DAT", "1.BAK");
       }},
      {"1.BAK a link to 1.DAT, which the run creates",
       [](const fs::path& dir) { symlinkTo(dir / "1.BAK", "1.DAT"); }},
      {"1.DAT a chain of links to 1.BAK",
       [=](const fs::path& dir) {
         stale(dir);
         symlinkTo(dir / "1.LNK", "1.BAK");
         symlinkTo(dir / "1.DAT", "1.LNK");
       }},
  };
  const auto hardLink = [=](const fs::path& dir) {
    stale(dir);
    hardLinkTo(dir / "1.DAT", dir / "1.BAK");
  };
  const auto list2IsBackup1 = [=](const fs::path& dir) {
    stale(dir);
    symlinkTo(dir / "2.DAT", "1.BAK");
  };
  const auto directory = [](const fs::path& dir) {
    fs::create_directory(dir / "1.BAK");
    writeFile(dir / "1.BAK" / "KEEP.TXT", "kept\r\n");
  };
  const auto linkToDirectory = [](const fs::path& dir) {
    fs::create_directory(dir / "OLD");
    writeFile(dir / "OLD" / "KEEP.TXT", "kept\r\n");
    symlinkTo(dir / "1.BAK", "OLD");
  };
  const auto linkToNothing = [](const fs::path& dir) { symlinkTo(dir / "1.BAK", "GONE"); };
  const auto socketAt = [](const fs::path& dir) { testing::makeSocket(dir / "1.BAK"); };
  // A backup that root left in a sticky directory, which the sysop's user may not remove.
  const auto rootsInSticky = [=](const fs::path& dir) {
    stale(dir);
    fs::permissions(dir / "MSGALL.BBS", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
  };
  Limits mv;
  mv.comspec =
      writeInterpreterWithSort(side.path(), "LC_ALL=C sort <\"${2#<}\" >\"${3#>}\"").string();
  Limits nobody = asNobody();
  Limits mvAsNobody = mv;
  mvAsNobody.unprivileged = true;
  for (const auto& [by, limits, asNobodyToo] :
       {std::tuple{"the own interpreter", Limits{}, nobody},
        std::tuple{"an interpreter that moves into directories", mv, mvAsNobody}}) {
    SCOPED_TRACE(by);
    std::vector<FaultCase> cases;
    for (const auto& [name, prepare] : sameFile) {
      // The list is where the links lead.
      const std::string holder = name.starts_with("1.BAK") ? "1.DAT" : "1.BAK";
      cases.push_back(skippedSort(name, board, prepare, limits,
                                  {{holder, list}, {"MSGALL.BBS", kBoardScreen}}, sameAsList1));
    }
    cases.push_back(skippedSort("1.DAT a hard link of 1.BAK", board, hardLink, limits,
                                {{"1.DAT", list}, {"1.BAK", list}, {"MSGALL.BBS", kBoardScreen}},
                                sameAsList1));
    const std::string sameAsList2 = "1.BAK is the same file as the list 2.DAT that this run wrote" +
                                    skipped + ", and nothing is removed";
    cases.push_back(skippedSort(
        "2.DAT a link to 1.BAK", two, list2IsBackup1, limits,
        {{"1.DAT", list}, {"2.DAT", ""}, {"1.BAK", ""}, {"MSGALL.BBS", kAnyContent}}, sameAsList2));
    cases.push_back(skippedSort("1.BAK a directory", board, directory, limits,
                                {{"1.DAT", list}, {"MSGALL.BBS", kBoardScreen}}, isADirectory));
    const std::map<std::string, std::string> removedAndSorted = {
        {"1.DAT", list}, {"1.BAK", kRemoved}, {"MSGALL.BBS", kBoardScreen}};
    cases.push_back(
        {"1.BAK a link to a directory", board, linkToDirectory, limits, "", removedAndSorted, ""});
    cases.push_back(
        {"1.BAK a link to nothing", board, linkToNothing, limits, "", removedAndSorted, ""});
    cases.push_back({"1.BAK a FIFO", board, fifo("1.BAK"), limits, "", removedAndSorted, ""});
    cases.push_back({"1.BAK a socket", board, socketAt, limits, "", removedAndSorted, ""});
    const std::string notPermitted =
        "cannot remove the stale backup 1.BAK: Operation not permitted" + skipped;
    cases.push_back(skippedSort("1.BAK root's in a sticky directory", board, rootsInSticky,
                                asNobodyToo, {{"1.DAT", list}, {"MSGALL.BBS", kBoardScreen}},
                                notPermitted));
    runFaultCases(cases);
  }
}

}  // namespace
}  // namespace kelvanir::testing
