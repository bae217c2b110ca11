// Starting an outside command interpreter on POSIX: the two arguments "/C" and the command, in
// a process group of its own, so that a command that does not end can be ended with every
// process it started.
#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

#include "base/run_error.h"
#include "io/path_lookup_posix.h"
#include "io/start_rules.h"
#include "io/system_errors_posix.h"
#include "io/system_platform.h"

extern char** environ;

namespace kelvanir {
namespace {

// The process group of the command running now, 0 when none runs. A signal handler reads it.
std::atomic<pid_t> runningGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

using Clock = std::chrono::steady_clock;

// How long a process that has been killed may take to end before the program goes on.
constexpr std::chrono::seconds kEndDeadline{2};

void pause(std::chrono::milliseconds span) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
  timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// True once the child has ended; it is not reaped, so that its process id (which names its
// group) cannot be taken by another process while the group may still be signalled.
bool hasEnded(pid_t child) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) return true;  // no such child: nothing to wait for
  }
  return info.si_pid == child;
}

// Ends what is left of process group `group` and waits until it is gone, at most about two
// seconds: a killed process ends asynchronously, and one that is still writing a list must be
// gone before the list is checked or put back. The program is the subreaper of the
// interpreter's descendants, so that it reaps those whose parent ended, and the group empties.
// Only waitpid, kill and nanosleep: safe in a signal handler.
void endGroup(pid_t group) noexcept {
  ::kill(-group, SIGKILL);
  for (int round = 0; round < 2000; ++round) {
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    if (::kill(-group, 0) != 0 && errno == ESRCH) return;
    timespec wait{0, 1'000'000};
    ::nanosleep(&wait, nullptr);
  }
}

// Waits until the child has ended or `until` has passed; true when it has ended.
bool waitUntil(pid_t child, Clock::time_point until) {
  auto step = std::chrono::milliseconds(1);
  while (!hasEnded(child)) {
    if (Clock::now() >= until) return false;
    pause(step);
    if (step < std::chrono::milliseconds(20)) step *= 2;
  }
  return true;
}

// The failure of a start that the system refused with `error`: running out of processes is
// running out of memory, as DOS reports it.
Failure spawnFailure(int error) {
  return startRefusal(Failure(error == EAGAIN ? ErrorKind::outOfMemory : commonFailure(error),
                              systemErrorMessage(error)));
}

// What the system's start of `path` checks: that the program is there, that the user may
// execute it, that it is a regular file, and what it is (its first bytes, read through `fs`).
ProgramFacts programFacts(FileSystem& fs, const std::string& path) {
  ProgramFacts facts;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 ||
      ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    facts.found = Failure(commonFailure(errno), systemErrorMessage(errno));
    return facts;
  }
  facts.type = entryTypeOf(info.st_mode);
  // The file system takes a backslash for a separator, which a script's first line does not.
  if (S_ISREG(info.st_mode) && path.find('\\') == std::string::npos) {
    facts.head = programHead(fs, path);
  }
  return facts;
}

class PosixInterpreter final : public CommandRunner {
 public:
  PosixInterpreter(std::string program, std::chrono::milliseconds timeLimit)
      : program_(std::move(program)), timeLimit_(timeLimit) {
#ifdef __linux__
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
  }

  void run(std::string_view command) override {
    std::string programPath = systemPath(program_);
    std::string switchText = "/C";
    std::string commandText(command);
    char* argv[] = {programPath.data(), switchText.data(), commandText.data(), nullptr};
    // The program ignores SIGPIPE and SIGXFSZ for itself; the interpreter gets the defaults
    // back, and no signal blocked.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::sigaddset(&defaults, SIGXFSZ);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    // No signal may end the program between the start and the moment a handler can find the
    // command's group.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    pid_t child = 0;
    const int failure =
        ::posix_spawn(&child, programPath.c_str(), nullptr, &attributes, argv, environ);
    if (failure == 0) runningGroup.store(child);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::posix_spawnattr_destroy(&attributes);
    if (failure != 0) throw startFailure(program_, spawnFailure(failure));
    if (!waitUntil(child, Clock::now() + timeLimit_)) {
      // Too long: the whole group is asked to end, and a second later made to, below. The
      // interpreter itself is asked by its process id too, since it may have left its group
      // (for the program's own, which is never signalled).
      ::kill(-child, SIGTERM);
      ::kill(child, SIGTERM);
      waitUntil(child, Clock::now() + std::chrono::seconds(1));
      if (!hasEnded(child)) ::kill(child, SIGKILL);
    }
    // What the interpreter left running in its group (a background child still writing to the
    // list), or all of it when it took too long, ends with it; the child is not reaped before,
    // so that its group cannot be taken by another process meanwhile.
    ::kill(-child, SIGKILL);
    // Reaped once it has ended; a killed process that does not end at once is not waited for
    // without end (it stays a zombie until the program ends).
    if (waitUntil(child, Clock::now() + kEndDeadline)) {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    endGroup(child);
    runningGroup.store(0);
  }

  StartOutlook predictStart(FileSystem& fs) override {
    return decideStart(
        systemPath(program_), [&fs](const std::string& path) { return programFacts(fs, path); },
        {systemErrorMessage(EACCES), systemErrorMessage(ENOEXEC), systemErrorMessage(ELOOP)});
  }

 private:
  std::string program_;
  std::chrono::milliseconds timeLimit_;
};

}  // namespace

void endRunningCommand() noexcept {
  const pid_t group = runningGroup.load();
  if (group > 0) endGroup(group);
}

std::unique_ptr<CommandRunner> makeOutsideInterpreter(std::string program,
                                                      std::chrono::milliseconds timeLimit) {
  return std::make_unique<PosixInterpreter>(std::move(program), timeLimit);
}

}  // namespace kelvanir
