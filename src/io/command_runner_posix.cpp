// Starting an outside command interpreter on POSIX: the two arguments "/C" and the command, in
// a process group of its own, so that a command that does not end can be ended with every
// process it started.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>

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

class PosixInterpreter final : public CommandRunner {
 public:
  PosixInterpreter(std::string program, std::chrono::milliseconds timeLimit)
      : program_(std::move(program)), timeLimit_(timeLimit) {}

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
      throw RunError(
          failure == ENOMEM || failure == EAGAIN ? ErrorKind::outOfMemory
                                                 : ErrorKind::illegalFunctionCall,
          Location::startInterpreter,
          systemCause("start the command interpreter", program_, "", systemErrorMessage(failure)));
    }
    if (!waitUntil(child, Clock::now() + timeLimit_)) {
      // Too long: the whole group is asked to end, and a second later made to.
      ::kill(-child, SIGTERM);
      waitUntil(child, Clock::now() + std::chrono::seconds(1));
      ::kill(-child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    runningGroup.store(0);
  }

 private:
  std::string program_;
  std::chrono::milliseconds timeLimit_;
};

}  // namespace

void endRunningCommand() noexcept {
  const pid_t group = runningGroup.load();
  if (group > 0) ::kill(-group, SIGKILL);
}

std::unique_ptr<CommandRunner> makeOutsideInterpreter(std::string program,
                                                      std::chrono::milliseconds timeLimit) {
  return std::make_unique<PosixInterpreter>(std::move(program), timeLimit);
}

}  // namespace kelvanir
