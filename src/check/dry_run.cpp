// The dry run's phases and its command runner.
#include "check/dry_run.h"

#include <new>

#include "console/silent_console.h"
#include "driver/fatal_error.h"
#include "driver/panel.h"
#include "screen/display_screen.h"

namespace kelvanir {

void DryRunCommands::run(std::string_view command) {
  const StartOutlook start = interpreter_.predictStart(disk_);
  if (start.failure.ok()) {
    if (program_.empty()) own_.run(command);
    return;
  }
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
  // The check writes nothing, so it keeps no run apart; it asks after the lock on its own.
  NoRunLock lock;
  Platform platform{files_,    console,
                    commands_, output_,
                    lock,      [this](std::string_view line) { messages_.emplace_back(line); }};
  try {
    // The phases of a run, as runProgram composes them, with what each found kept; a name
    // given by --user= takes the place of the log's.
    showBanner(console);
    // From here to the phases' end a run holds its lock, and what the lock holds open counts
    // among the files it holds.
    files_.holdOthers(kWorkingDirectoryLockFiles);
    const Configuration configuration = configureRun(platform, observer_.configurationFacts);
    observer_.configuration = configuration;
    const Settings& settings = configuration.settings;
    observer_.localMode = !callerName && hasLocalSwitch(commandTail);
    const Caller caller =
        callerName ? findCallerRecord(files_, settings, *callerName, observer_.callerFacts)
                   : identifyCaller(files_, settings, observer_.localMode, observer_.callerFacts);
    observer_.caller = caller;
    const ListsWritten lists =
        selectConferences(files_, configuration, caller, panelSteps(console), conferences);
    observer_.entryCount = lists.entryCount();
    observer_.pageTotal = countDisplayPages(*observer_.entryCount);
    finishRun(platform, configuration, lists.content, *observer_.pageTotal,
              [this](const SkippedSort& sort) { observer_.skippedSorts.push_back(sort); });
    observer_.screenWritten = true;
    normalEnd(console);
  } catch (const std::bad_alloc&) {
    // The check's own memory ran out: that says nothing of how a run ends.
    throw;
  } catch (...) {
    error_ = handledFailure();
    fatalError(console, *error_, output_, "");
  }
}

}  // namespace kelvanir
