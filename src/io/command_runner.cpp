// The command length limit shared by every interpreter.
#include "io/command_runner.h"

#include "base/run_error.h"

namespace kelvanir {

void runCommand(CommandRunner& runner, std::string_view command) {
  if (command.size() > kMaxCommandLength) {
    throw RunError(ErrorKind::illegalFunctionCall, Location::checkCommand);
  }
  runner.run(command);
}

}  // namespace kelvanir
