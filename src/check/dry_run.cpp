// The dry run's phases and its command runner.
#include "check/dry_run.h"

#include <new>

#include "console/silent_console.h"
#include "driver/fatal_error.h"

namespace kelvanir {

void DryRunCommands::run(std::string_view) {
  const StartOutlook start = interpreter_.predictStart(disk_);
  if (start.failure.ok()) return;
  files_.noteFailure(
      {kStartDoing, program_, files_.describe(program_), start.failure, start.detail});
  throw startFailure(program_, start.failure);
}

DryRun::DryRun(FileSystem& fs, CommandRunner& interpreter,
               const std::optional<std::string>& comspec, OutputCharset output)
    : files_(fs),
      choice_(chooseInterpreter(fs, comspec)),
      commands_(interpreter, fs, files_, choice_.program),
      output_(output) {}

void DryRun::run(std::string_view commandTail, const std::optional<Text>& callerName,
                 SelectionObserver conferences) {
  SilentConsole console([this](std::string_view bytes) { fatalReport_ += bytes; },
                        [this](std::string_view line) { causeLine_ += line; });
  observer_.givenCallerName = callerName;
  observer_.conferences = std::move(conferences);
  // The check writes nothing, so it keeps no run apart; it asks after the lock on its own.
  NoRunLock lock;
  Platform platform{files_,    console,
                    commands_, output_,
                    lock,      [this](std::string_view line) { messages_.emplace_back(line); }};
  try {
    runProgram(platform, commandTail, &observer_);
    normalEnd(console);
  } catch (const std::bad_alloc&) {
    // The check's own memory ran out: that says nothing of how a run ends.
    throw;
  } catch (...) {
    reportHandledFailure(console, output_);
  }
}

}  // namespace kelvanir
