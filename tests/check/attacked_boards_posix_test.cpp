// The check against the run on attacked boards: from a seed, the sample board is broken in one
// or two ways an attacker or a careless sysop would break it (missing, unreadable, linked,
// special and case-variant files, broken settings, stale backups, limits), on two copies
// alike. The check runs on one copy, the run on the other, and they must agree: the verdict,
// the last line and the line naming the cause, and the screen that --show shows against the
// screen the run wrote. Where the check cannot know how a run ends, it must say so in its
// verdict. Permission cases run as the unprivileged user "nobody", since root ignores modes.
// Set KELVANIR_ATTACK_SEEDS to measure over more boards than the suite's.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/check_against_run.h"
#include "support/run_program.h"
#include "support/run_program_posix.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/socket_posix.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kUnless = ", unless what cannot be known before a run ends it first";

// How the working directory is given to nobody.
enum class ReadOnlyBoard {
  no,
  noNewEntry,  // mode 0555: nothing can be created, renamed or removed in it
  sticky,      // mode 1777 and root's, its lists root's: nobody may rename or remove them
};

// How the check and the run are started on a board.
struct Setup {
  ReadOnlyBoard readOnlyBoard = ReadOnlyBoard::no;
  bool asNobody = false;           // the board is nobody's, and so are the check and the run
  std::optional<rlim_t> fileSize;  // a limit on file size, in bytes
  std::optional<std::string> comspec;
};

using Random = std::mt19937;

std::size_t pick(Random& random, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

template <class T>
const T& pickOf(Random& random, const std::vector<T>& items) {
  return items[pick(random, items.size())];
}

const std::vector<std::string> kHostFiles = {"KELVAN.CFG",         "BBS/USERS.DAT",
                                             "BBS/DATA/MCONF.DAT", "BBS/DATA/FAREA.DAT",
                                             "BBS/DATA/USERS.SUP", "BBS/CALLERS.LOG"};
const std::vector<std::string> kRecordFiles = {"BBS/USERS.DAT", "BBS/DATA/MCONF.DAT",
                                               "BBS/DATA/FAREA.DAT", "BBS/DATA/USERS.SUP"};

void replaceWith(const fs::path& path, const std::function<void()>& make) {
  fs::remove_all(path);
  make();
}

void fifoAt(const fs::path& path) {
  replaceWith(path, [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); });
}

void socketAt(const fs::path& path) {
  replaceWith(path, [&] { testing::makeSocket(path); });
}

void symlinkAt(const fs::path& path, const fs::path& target) {
  replaceWith(path, [&] { fs::create_symlink(target, path); });
}

// The target of a link from `from` (relative to the board) to `to`, written relative to the
// link's directory, so that both copies of the board link within themselves.
fs::path relativeTarget(const std::string& from, const std::string& to) {
  return fs::path(to).lexically_relative(fs::path(from).parent_path());
}

// What stands at a name of the board in place of the file a run expects there.
enum class Stand {
  plainFile,  // a file of its own, holding a text
  directory,
  fifo,
  socket,
  linkToNothing,
  linkToDevNull,
  readOnlyForNobody,   // a file of its own that nobody, who runs the board, may only read
  linkToHostFile,      // a symbolic link to one of the host files
  hardLinkToHostFile,  // another name of one of the host files
};

// Puts `stand` at `name` (relative to the board in `dir`); a file of its own holds `text`.
// Draws the host file it links to from `random`.
void standIn(Stand stand, const fs::path& dir, const std::string& name, const std::string& text,
             Random& random, Setup& setup) {
  const fs::path path = dir / name;
  switch (stand) {
    case Stand::plainFile:
      replaceWith(path, [&] { writeFile(path, text); });
      break;
    case Stand::directory:
      replaceWith(path, [&] { fs::create_directory(path); });
      break;
    case Stand::fifo:
      fifoAt(path);
      break;
    case Stand::socket:
      socketAt(path);
      break;
    case Stand::linkToNothing:
      symlinkAt(path, "NOWHERE.DAT");
      break;
    case Stand::linkToDevNull:
      symlinkAt(path, "/dev/null");
      break;
    case Stand::readOnlyForNobody:
      setup.asNobody = true;
      replaceWith(path, [&] { writeFile(path, text); });
      fs::permissions(path, fs::perms::owner_read);
      break;
    case Stand::linkToHostFile:
      symlinkAt(path, relativeTarget(name, pickOf(random, kHostFiles)));
      break;
    case Stand::hardLinkToHostFile: {
      const fs::path host = dir / pickOf(random, kHostFiles);
      if (fs::is_regular_file(host) && !fs::is_symlink(host)) {
        replaceWith(path, [&] { fs::create_hard_link(host, path); });
      }
      break;
    }
  }
}

struct Attack {
  const char* kind;
  // Breaks the board in `dir`; `setup` learns how the board must be run. Draws its choices
  // from `random` only, so that two copies are broken alike.
  std::function<void(const fs::path& dir, Random& random, Setup& setup)> apply;
};

const std::vector<Attack>& attacks() {
  static const std::vector<Attack> kAttacks = {
      {"a host file removed",
       [](const fs::path& dir, Random& r, Setup&) { fs::remove(dir / pickOf(r, kHostFiles)); }},
      {"a host file nobody may read",
       [](const fs::path& dir, Random& r, Setup& setup) {
         setup.asNobody = true;
         const fs::path path = dir / pickOf(r, kHostFiles);
         const fs::perms mode = pick(r, 2) == 0 ? fs::perms::none : fs::perms::owner_write;
         if (fs::exists(fs::symlink_status(path)) && !fs::is_symlink(path)) {
           fs::permissions(path, mode);
         }
       }},
      {"a host file that is a directory",
       [](const fs::path& dir, Random& r, Setup&) {
         const fs::path path = dir / pickOf(r, kHostFiles);
         replaceWith(path, [&] { fs::create_directory(path); });
       }},
      {"a host file that is a FIFO or a socket",
       [](const fs::path& dir, Random& r, Setup&) {
         const fs::path path = dir / pickOf(r, kHostFiles);
         if (pick(r, 2) == 0) {
           fifoAt(path);
         } else {
           socketAt(path);
         }
       }},
      {"a host file that is a link to nothing",
       [](const fs::path& dir, Random& r, Setup&) {
         symlinkAt(dir / pickOf(r, kHostFiles), "NOWHERE.DAT");
       }},
      {"a host file that is a link to another",
       [](const fs::path& dir, Random& r, Setup&) {
         const std::string from = pickOf(r, kHostFiles);
         const std::string to = pickOf(r, kHostFiles);
         if (from != to) symlinkAt(dir / from, relativeTarget(from, to));
       }},
      {"a host file in other letter case, with an empty one beside it",
       [](const fs::path& dir, Random& r, Setup&) {
         const std::string file = pickOf(r, kRecordFiles);
         const fs::path path = dir / file;
         std::string lower = path.filename().string();
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         if (!fs::exists(fs::symlink_status(path))) return;
         fs::rename(path, path.parent_path() / lower);
         if (pick(r, 2) == 0) {
           std::string mixed = lower;
           mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
           writeFile(path.parent_path() / mixed, "");
         }
       }},
      {"a record file cut short",
       [](const fs::path& dir, Random& r, Setup&) {
         const fs::path path = dir / pickOf(r, kRecordFiles);
         const std::size_t size = fs::is_regular_file(path) ? fs::file_size(path) : 0;
         const std::size_t keep = pick(r, size + 1);
         if (fs::is_regular_file(path)) writeFile(path, readFile(path).substr(0, keep));
       }},
      {"a setting broken",
       [](const fs::path& dir, Random& r, Setup&) {
         const std::vector<std::pair<std::size_t, std::string>> settings = {
             {3, "BBS"},
             {3, "NOWHERE\\"},
             {4, "bbs\\data\\"},
             {4, "BBS\\DATA"},
             {5, "NOWHERE\\"},
             {6, "NOWHERE\\"},
             {6, "BBS"},
             {9, "YES"},
             {9, "1 "},
             {9, "0"},
             {16, " Local"},
             {17, std::string(81, 'T')},
             {17, std::string(82, 'T')},
             {18, "LOCAL"},
             {19, ""},
         };
         const auto& [line, value] = pickOf(r, settings);
         if (fs::is_regular_file(dir / "KELVAN.CFG") && !fs::is_symlink(dir / "KELVAN.CFG")) {
           replaceConfigurationLine(dir, line, value);
         }
       }},
      {"a list file that is no plain file of its own",
       [](const fs::path& dir, Random& r, Setup& setup) {
         const std::string list = std::to_string(1 + pick(r, 3)) + ".DAT";
         const std::vector<Stand> ways = {Stand::directory,      Stand::fifo,
                                          Stand::linkToDevNull,  Stand::readOnlyForNobody,
                                          Stand::linkToHostFile, Stand::hardLinkToHostFile};
         standIn(pickOf(r, ways), dir, list, "an earlier list\r\n", r, setup);
       }},
      {"a display screen that is no plain file of its own",
       [](const fs::path& dir, Random& r, Setup& setup) {
         const std::vector<Stand> ways = {Stand::directory, Stand::fifo, Stand::readOnlyForNobody,
                                          Stand::linkToHostFile};
         standIn(pickOf(r, ways), dir, "BBS/MSGALL.BBS", "an earlier screen\r\n", r, setup);
       }},
      {"a stale backup that is no plain file",
       [](const fs::path& dir, Random& r, Setup& setup) {
         const std::string backup = std::to_string(1 + pick(r, 3)) + ".BAK";
         const std::vector<Stand> ways = {Stand::plainFile, Stand::linkToNothing, Stand::fifo,
                                          Stand::socket, Stand::directory};
         standIn(pickOf(r, ways), dir, backup, "a stale backup\r\n", r, setup);
       }},
      {"a display screen that is a link to a list a run writes later",
       [](const fs::path& dir, Random& r, Setup&) {
         symlinkAt(dir / "BBS/MSGALL.BBS", pick(r, 2) == 0 ? "../1.DAT" : "../BBS/../2.DAT");
       }},
      {"a list file that is a link into its backup",
       [](const fs::path& dir, Random& r, Setup&) {
         const std::string k = std::to_string(1 + pick(r, 3));
         if (pick(r, 2) == 0) writeFile(dir / (k + ".BAK"), "a stale backup\r\n");
         symlinkAt(dir / (k + ".DAT"), k + ".BAK");
       }},
      {"an output that is a link to /dev/full",
       [](const fs::path& dir, Random& r, Setup&) {
         const std::vector<std::string> outputs = {"1.DAT", "2.DAT", "3.DAT", "BBS/MSGALL.BBS"};
         symlinkAt(dir / pickOf(r, outputs), "/dev/full");
       }},
      {"a list file that is another name of the display screen",
       [](const fs::path& dir, Random& r, Setup&) {
         const fs::path screen = dir / "BBS/MSGALL.BBS";
         replaceWith(screen, [&] { writeFile(screen, "an earlier screen\r\n"); });
         const std::string list = std::to_string(1 + pick(r, 3)) + ".DAT";
         if (pick(r, 2) == 0) {
           symlinkAt(dir / list, "BBS/MSGALL.BBS");
         } else {
           replaceWith(dir / list, [&] { fs::create_hard_link(screen, dir / list); });
         }
       }},
      {"a limit on file size",
       [](const fs::path&, Random& r, Setup& setup) {
         setup.fileSize = static_cast<rlim_t>(pick(r, 3000));
       }},
      {"a working directory that takes no new entry, its lists writable",
       [](const fs::path& dir, Random& r, Setup& setup) {
         setup.asNobody = true;
         for (const char* list : {"1.DAT", "2.DAT", "3.DAT"}) {
           replaceWith(dir / list, [&] { writeFile(dir / list, "an earlier list\r\n"); });
         }
         setup.readOnlyBoard = pick(r, 2) == 0 ? ReadOnlyBoard::noNewEntry : ReadOnlyBoard::sticky;
       }},
      {"an outside interpreter",
       [](const fs::path&, Random& r, Setup& setup) {
         setup.comspec = pick(r, 2) == 0 ? "/bin/true" : "/no/such/interpreter";
       }},
  };
  return kAttacks;
}

void chownTree(const fs::path& root, uid_t uid) {
  ASSERT_EQ(::lchown(root.c_str(), uid, uid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
  }
}

// Standard output and error go to pipes, which no limit on file size cuts, so that a run's
// report and cause line under such a limit can be compared with the check's.
ProgramRun runBoard(const fs::path& dir, const Setup& setup, const fs::path& program,
                    const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = {"LC_ALL=C"};
  if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
  if (setup.comspec) environment.push_back("COMSPEC=" + *setup.comspec);
  const auto prepare = [&setup] {
    if (setup.fileSize) {
      const rlimit limit{*setup.fileSize, *setup.fileSize};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    return !setup.asNobody ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
  };
  return runForkedToPipeIn(dir, arguments, environment, program, prepare);
}

// What the check foresaw of the run on one board.
enum class Agreement { agreed, hedged, disagreed };

// The line of the run's standard error that names the cause of its report.
std::string causeLineOf(const std::string& standardError) {
  std::size_t start = 0;
  std::string cause;
  while (start < standardError.size()) {
    std::size_t end = standardError.find('\n', start);
    if (end == std::string::npos) end = standardError.size();
    const std::string line = standardError.substr(start, end - start);
    if (line.rfind("kelvanir: ", 0) == 0) cause = line;
    start = end + 1;
  }
  return cause;
}

// The screen that --show shows after its heading, which ends the first line that begins with
// "The display screen ".
std::optional<std::string> shownScreen(const std::string& output) {
  const std::size_t heading = output.find("\nThe display screen ");
  if (heading == std::string::npos) return std::nullopt;
  const std::size_t end = output.find(":\n", heading);
  if (end == std::string::npos) return std::nullopt;
  return output.substr(end + 2);
}

Agreement compare(const ProgramRun& check, const ProgramRun& shown, const ProgramRun& run,
                  const fs::path& runDir, std::string& why) {
  const std::string report = fatalReportOf(run.standardOutput);
  const std::string verdict = lastLineOf(check.standardOutput);
  // A hedge counts only where a warning names what cannot be known: a normal end is always
  // hedged by memory and the disk, which these boards never run short of.
  const bool hedged =
      (verdict.ends_with(kUnless) || verdict.ends_with(kUnless + ".")) &&
      check.standardOutput.find(" cannot be known before a run\n") != std::string::npos;
  const auto disagree = [&](const std::string& what) {
    why = what;
    return hedged ? Agreement::hedged : Agreement::disagreed;
  };
  if (!report.empty()) {
    const std::string named = "A run ends with the report: " + report;
    if (check.exitStatus != 2) return disagree("the run ends with " + report);
    if (verdict != named && verdict != named + kUnless) return disagree("another report");
    const std::string cause = causeLineOf(run.standardError);
    if (check.standardOutput.find("\n  a run says on standard error: " + cause + "\n") ==
        std::string::npos) {
      return disagree("another cause: " + cause);
    }
    return Agreement::agreed;
  }
  if (check.exitStatus != 0 && check.exitStatus != 1) return disagree("the run ends normally");
  if (verdict.rfind("A run writes ", 0) != 0) return disagree("the run ends normally");
  const std::optional<std::string> screen = shownScreen(shown.standardOutput);
  // Where the run wrote its screen, as the check names it: ScreenDir may be broken too.
  const std::string lead = "\n  a run writes ";
  const std::size_t named = check.standardOutput.find(lead);
  const std::size_t end = check.standardOutput.find("; ScreenDir ", named);
  if (named == std::string::npos || end == std::string::npos) return disagree("no screen named");
  const fs::path written =
      runDir / check.standardOutput.substr(named + lead.size(), end - named - lead.size());
  if (!screen || !fs::is_regular_file(written)) return Agreement::agreed;
  if (*screen != readFile(written)) return disagree("--show shows another screen");
  return Agreement::agreed;
}

struct Tally {
  int boards = 0;
  int agreed = 0;
  int hedged = 0;
};

// One attacked board from `seed`: its two copies broken alike, the check on one, the run on
// the other.
Agreement checkAttackedBoard(unsigned seed, const fs::path& program, std::string& label,
                             std::string& why) {
  TempDir temp;
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const fs::path checkDir = temp.path() / "check";
  const fs::path runDir = temp.path() / "run";
  Setup setup;
  for (const fs::path& dir : {checkDir, runDir}) {
    fs::create_directory(dir);
    copySampleBoard(dir);
    Random random(seed);
    const std::size_t count = 1 + pick(random, 2);
    label.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Attack& attack = pickOf(random, attacks());
      label += (label.empty() ? "" : "; ") + std::string(attack.kind);
      attack.apply(dir, random, setup);
    }
  }
  if (setup.asNobody) {
    for (const fs::path& dir : {checkDir, runDir}) {
      chownTree(dir, kNobody);
      if (setup.readOnlyBoard == ReadOnlyBoard::noNewEntry) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
      } else if (setup.readOnlyBoard == ReadOnlyBoard::sticky) {
        EXPECT_EQ(::chown(dir.c_str(), 0, 0), 0);
        for (const char* list : {"1.DAT", "2.DAT", "3.DAT"}) {
          const fs::path path = dir / list;
          if (fs::is_regular_file(path) && !fs::is_symlink(path)) {
            EXPECT_EQ(::chown(path.c_str(), 0, 0), 0);
            fs::permissions(path, fs::perms::all);
          }
        }
        fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
      }
    }
  }
  const Snapshot before = snapshot(checkDir);
  const ProgramRun check = runBoard(checkDir, setup, program, {"--check"});
  const ProgramRun shown = runBoard(checkDir, setup, program, {"--check", "--quiet", "--show"});
  EXPECT_EQ(snapshot(checkDir), before) << "the check changed the board";
  const ProgramRun run = runBoard(runDir, setup, program, {});
  const Agreement agreement = compare(check, shown, run, runDir, why);
  if (agreement != Agreement::agreed) {
    why += "\nthe check said:\n" + check.standardOutput + "\nthe run wrote:\n" +
           run.standardOutput + run.standardError;
  }
  // Undone, so that the temporary directory can be removed.
  for (const fs::path& dir : {checkDir, runDir}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_directory() && !entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  }
  return agreement;
}

// Seeds 1 to N, N from KELVANIR_ATTACK_SEEDS when set (to measure over many more boards).
unsigned seedCount() {
  if (const char* count = std::getenv("KELVANIR_ATTACK_SEEDS")) {
    return static_cast<unsigned>(std::strtoul(count, nullptr, 10));
  }
  return 150;
}

TEST(AttackedBoardsTest, TheCheckForeseesTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a board to nobody";
  TempDir programDir;
  fs::permissions(programDir.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path program = programDir.path() / "kelvanir";
  fs::copy_file(programPath(), program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  Tally tally;
  const unsigned seeds = seedCount();
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::string label;
    std::string why;
    const Agreement agreement = checkAttackedBoard(seed, program, label, why);
    ++tally.boards;
    if (agreement == Agreement::agreed) ++tally.agreed;
    if (agreement == Agreement::hedged) ++tally.hedged;
    EXPECT_NE(agreement, Agreement::disagreed) << "seed " << seed << " (" << label << "): " << why;
  }
  std::cout << tally.boards << " attacked boards: " << tally.agreed << " agreed, " << tally.hedged
            << " hedged, " << tally.boards - tally.agreed - tally.hedged << " disagreed\n";
}

}  // namespace
}  // namespace kelvanir::testing
