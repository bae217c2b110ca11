// Running the commands of the sort phase through a command interpreter.
#pragma once

#include <string_view>

namespace kelvanir {

constexpr std::size_t kMaxCommandLength = 124;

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

// Runs `command`; a command longer than 124 bytes is "Illegal function call" before anything
// is started.
void runCommand(CommandRunner& runner, std::string_view command);

}  // namespace kelvanir
