// Running the commands of the sort phase through a command interpreter.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "io/file_system.h"

namespace kelvanir {

constexpr std::size_t kMaxCommandLength = 124;
// The longest the program waits for one command of an outside interpreter.
constexpr std::chrono::milliseconds kCommandTimeLimit{60'000};

// Whether an interpreter could start: what its start would fail with, in the system's words,
// and more about it for the sysop (the program a script's first line names).
struct StartOutlook {
  Failure failure;
  std::string detail;
};

class CommandRunner {
 public:
  CommandRunner() = default;
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;
  virtual ~CommandRunner() = default;
  // Runs one command line and returns when it has ended; its outcome is not examined. Raises
  // "Out of memory" or "Illegal function call" when the interpreter cannot be started.
  virtual void run(std::string_view command) = 0;
  // Whether run() could start its interpreter now, found from the facts that the system checks
  // (the program's type and mode, and for a script the program its first line names; what a
  // program holds is read through `fs`) without starting anything: the failure run() would
  // raise, and the system's words for it.
  virtual StartOutlook predictStart(FileSystem& fs) = 0;
  // True when the commands run in this process and each does exactly what it says to the files
  // it names and nothing else, as the program's own interpreter's do: a DEL of the backup then
  // leaves the list as it was. An outside interpreter may do anything.
  virtual bool runsOwnCommands() const { return false; }
};

// Ends the outside command that is running now, if any, with every process it started (POSIX:
// SIGKILL to its process group, and a wait of at most about two seconds until the group is
// gone; Windows: its job object is terminated). For the handlers of signals that end the
// program: safe to call from a signal handler or a console control handler, since it reads one
// lock-free atomic and makes only async-signal-safe system calls, allocating nothing and taking
// no lock. Does nothing when no command runs.
void endRunningCommand() noexcept;

// The error that a start of the interpreter `program` that failed so raises, with its cause.
RunError startFailure(std::string_view program, const Failure& failure);

// Runs `command`; a command longer than 124 bytes is "Illegal function call" before anything
// is started.
void runCommand(CommandRunner& runner, std::string_view command);

}  // namespace kelvanir
