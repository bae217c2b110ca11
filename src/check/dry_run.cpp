// The dry run's phases and its command runner.
#include "check/dry_run.h"

#include "console/silent_console.h"
#include "io/system_platform.h"

namespace kelvanir {

void DryRunCommands::run(std::string_view) {
  if (choice_.kind != InterpreterChoice::Kind::builtin &&
      inspectPath(choice_.program).type != EntryType::regularFile) {
    throw RunError(ErrorKind::illegalFunctionCall, Location::startInterpreter);
  }
}

DryRun::DryRun(FileSystem& fs, const std::optional<std::string>& comspec)
    : files_(fs), choice_(chooseInterpreter(fs, comspec)), commands_(choice_) {}

void DryRun::run(std::string_view commandTail, const std::optional<Text>& callerName,
                 SelectionObserver conferences) {
  SilentConsole console([this](std::string_view bytes) { fatalReport_ += bytes; },
                        [](std::string_view) {});
  observer_.givenCallerName = callerName;
  observer_.conferences = std::move(conferences);
  Platform platform{files_, console, commands_};
  runToEnd(platform, commandTail, &observer_);
}

}  // namespace kelvanir
