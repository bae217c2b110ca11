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
#include <cstring>
#include <string>

#include "base/run_error.h"
#include "io/system_platform.h"

extern char** environ;

namespace kelvanir {
namespace {

// The process group of the command running now, 0 when none runs. A signal handler reads it.
std::atomic<pid_t> runningGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

using Clock = std::chrono::steady_clock;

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

// The failure a start that the system refused with `error` raises.
ErrorKind startFailureKind(int error) {
  return error == ENOMEM || error == EAGAIN ? ErrorKind::outOfMemory
                                            : ErrorKind::illegalFunctionCall;
}

// Programs that a script's first line names, one in another, as deep as the system follows.
constexpr int kMaxScriptDepth = 4;

// What stops the system's start of a program: the error, and the program of a script's first
// line that it concerns (empty for the program itself).
struct StartError {
  int error = 0;
  std::string named;
};

// The error the system's start of `path` meets, from the facts it checks: that the program is
// there, is a regular file the user may execute, and is either a program the system loads or
// a script whose first line ("#!") names one; 0 when it would start.
StartError startError(const std::string& path, int depth) {
  const std::string named = depth == 0 ? std::string() : path;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {errno, named};
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return {errno, named};
  if (!S_ISREG(info.st_mode)) return {EACCES, named};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A program the user may execute but not read starts; what it is cannot be seen.
  if (fd < 0) return {};
  char head[256];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  const std::string_view start(head, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (start.substr(0, 4) ==
      "\x7f"
      "ELF") {
    return {};
  }
  if (start.substr(0, 2) != "#!") return {ENOEXEC, named};
  if (depth >= kMaxScriptDepth) return {ELOOP, named};
  std::size_t at = 2;
  while (at < start.size() && (start[at] == ' ' || start[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < start.size() && start[end] != ' ' && start[end] != '\t' && start[end] != '\n') {
    ++end;
  }
  if (end == at) return {ENOEXEC, named};
  return startError(std::string(start.substr(at, end - at)), depth + 1);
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
    if (failure != 0) {
      throw startFailure(program_, Failure(startFailureKind(failure), systemErrorMessage(failure)));
    }
    if (!waitUntil(child, Clock::now() + timeLimit_)) {
      // Too long: the whole group is asked to end, and a second later made to, below.
      ::kill(-child, SIGTERM);
      waitUntil(child, Clock::now() + std::chrono::seconds(1));
    }
    // What the interpreter left running in its group (a background child still writing to the
    // list), or all of it when it took too long, ends with it; the child is not reaped before,
    // so that its group cannot be taken by another process meanwhile.
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    endGroup(child);
    runningGroup.store(0);
  }

  StartOutlook predictStart() override {
    const StartError start = startError(systemPath(program_), 0);
    if (start.error == 0) return {};
    return {
        Failure(startFailureKind(start.error), systemErrorMessage(start.error)),
        start.named.empty() ? std::string() : "the program its first line names, " + start.named};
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
