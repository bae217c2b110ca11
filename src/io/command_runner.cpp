// The command length limit shared by every interpreter.
#include "io/command_runner.h"

#include "base/numbers.h"
#include "base/run_error.h"

namespace kelvanir {

// The failure's kind passes through unchanged, so the caller chooses the error raised; only the
// cause is put together here.
RunError startFailure(std::string_view program, const Failure& failure) {
  return RunError(failure.kind, Location::startInterpreter,
                  systemCause("start the command interpreter", program, "", failure.words()));
}

void runCommand(CommandRunner& runner, std::string_view command) {
  // Exactly 124 bytes still pass and 125 do not; the message spells the limit out, so it changes
  // together with kMaxCommandLength.
  if (command.size() > kMaxCommandLength) {
    throw RunError(ErrorKind::illegalFunctionCall, Location::checkCommand,
                   ErrorCause{"the sort command \"", command, "\" is ",
                              decimalText(static_cast<std::int64_t>(command.size())),
                              " bytes long, at most 124 can be run"});
  }
  runner.run(command);
}

}  // namespace kelvanir
