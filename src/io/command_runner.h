// Running the commands of the sort phase through a command interpreter.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace kelvanir {

constexpr std::size_t kMaxCommandLength = 124;
// The longest the program waits for one command of an outside interpreter.
constexpr std::chrono::milliseconds kCommandTimeLimit{60'000};

class CommandRunner {
 public:
  CommandRunner() = default;
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;
  virtual ~CommandRunner() = default;
  // Runs one command line and returns when it has ended; its outcome is not examined. Raises
  // "Out of memory" or "Illegal function call" when the interpreter cannot be started.
  virtual void run(std::string_view command) = 0;
};

// Ends the outside command that is running now, if any, with every process it started (POSIX:
// SIGKILL to its process group; Windows: its job object is terminated). For the handlers of
// signals that end the program: safe to call from a signal handler or a console control
// handler, since it reads one lock-free atomic and makes one system call, allocating nothing
// and taking no lock. Does nothing when no command runs.
void endRunningCommand() noexcept;

// Runs `command`; a command longer than 124 bytes is "Illegal function call" before anything
// is started.
void runCommand(CommandRunner& runner, std::string_view command);

}  // namespace kelvanir
