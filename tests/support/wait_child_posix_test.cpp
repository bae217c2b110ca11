// The deadline every child process of a test has.
#include "support/wait_child_posix.h"

#include <gtest/gtest.h>
#include <spawn.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>

namespace kelvanir::testing {
namespace {

// Runs small shell scripts as real children to check three outcomes of waitForChild: a normal
// exit, death by a signal and a kill at the deadline. Each child must be waited for once.
pid_t startShell(const char* script) {
  std::string shell = "/bin/sh";
  std::string option = "-c";
  std::string command = script;
  char* argv[] = {shell.data(), option.data(), command.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t child = 0;
  EXPECT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp), 0);
  return child;
}

TEST(WaitForChildTest, GivesTheExitStatusOrKillsAtTheDeadline) {
  EXPECT_EQ(waitForChild(startShell("exit 3")), 3);
  EXPECT_EQ(waitForChild(startShell("kill -TERM $$")), 128 + SIGTERM);

  // With exec, sleep takes over the shell's pid, so the kill reaches it directly.
  const pid_t hanging = startShell("exec sleep 30");
  EXPECT_THROW(waitForChild(hanging, std::chrono::milliseconds{100}), std::runtime_error);
  // Signal 0 only tests for existence; an unreaped zombie would still give 0.
  EXPECT_EQ(::kill(hanging, 0), -1);  // killed and reaped: the process is gone
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace kelvanir::testing
