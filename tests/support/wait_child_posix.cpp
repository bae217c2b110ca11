// Waiting for a child process on POSIX: polled, so that the deadline needs no signal handler.
#include "support/wait_child_posix.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

namespace kelvanir::testing {

// Polls the child without blocking, sleeping between polls, and turns its wait status into one
// number. The child is reaped both when it ends and when it is killed, so its pid must not be
// waited for again.
int waitForChild(pid_t child, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::chrono::microseconds pause{200};
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("cannot wait for the child process");
    // Tested after the poll, so a child that has already ended is reported even with a zero
    // deadline.
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      throw std::runtime_error("the child process was still running after " +
                               std::to_string(deadline.count()) + " ms and was killed");
    }
    std::this_thread::sleep_for(pause);
    // The pauses run 200, 400, 800 microseconds and so on to 12,800, then stay at 20,000.
    pause = std::min(pause * 2, std::chrono::microseconds{20'000});
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace kelvanir::testing
