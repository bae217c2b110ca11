// The run's phases and its end.
#include "driver/program.h"

#include <new>

#include "bbsdata/caller.h"
#include "bbsdata/host_files.h"
#include "config/configuration.h"
#include "console/terminal.h"
#include "driver/fatal_error.h"
#include "driver/panel.h"
#include "io/system_platform.h"
#include "lists/selection.h"
#include "lists/sorting.h"
#include "screen/display_screen.h"

namespace kelvanir {

namespace {

// An interpreter's output appears where the panel left the cursor, in the panel's colours, as
// on a screen that is always redrawn in full.
class HandingOverRunner final : public CommandRunner {
 public:
  HandingOverRunner(CommandRunner& commands, Console& console)
      : commands_(commands), console_(console) {}
  void run(std::string_view command) override {
    console_.handOver();
    commands_.run(command);
  }
  StartOutlook predictStart(FileSystem& fs) override { return commands_.predictStart(fs); }

 private:
  CommandRunner& commands_;
  Console& console_;
};

}  // namespace

bool hasLocalSwitch(std::string_view commandTail) {
  return capitals(commandTail).find("/L") != Text::npos;
}

void runProgram(Platform& platform, std::string_view commandTail, RunObserver* observer) {
  FileSystem& fs = platform.fs;
  Console& console = platform.console;
  RunObserver ignored;
  RunObserver& seen = observer != nullptr ? *observer : ignored;
  showBanner(console);
  const Configuration configuration =
      loadConfiguration(fs, observer != nullptr ? &seen.configurationFacts : nullptr);
  if (observer != nullptr) seen.configuration = configuration;
  protectHostFiles(fs, configuration.settings);
  const bool localMode = !seen.givenCallerName && hasLocalSwitch(commandTail);
  seen.localMode = localMode;
  CallerFacts* callerFacts = observer != nullptr ? &seen.callerFacts : nullptr;
  const Caller caller =
      seen.givenCallerName
          ? findCallerRecord(fs, configuration.settings, *seen.givenCallerName, callerFacts)
          : identifyCaller(fs, configuration.settings, localMode, callerFacts);
  seen.caller = caller;
  const ListsWritten lists = selectConferences(
      fs, configuration, caller, [&console](int step) { markStep(console, step); },
      seen.conferences);
  const std::vector<std::int64_t> entryCount = lists.entryCount();
  if (observer != nullptr) seen.entryCount = entryCount;
  const std::int64_t pageTotal = countDisplayPages(entryCount);
  seen.pageTotal = pageTotal;
  HandingOverRunner commands(platform.commands, console);
  sortNetworkLists(commands, fs, configuration.settings.sortFlag, lists.content);
  markStep(console, 4);
  writeDisplayScreen(fs, configuration, pageTotal);
  seen.screenWritten = true;
  finishPanel(console);
}

void reportHandledFailure(Console& console, OutputCharset errors) {
  try {
    throw;
  } catch (const RunError& error) {
    fatalError(console, error, errors);
  } catch (const std::bad_alloc&) {
    fatalError(console, memoryError(), errors);
  } catch (const std::exception& unexpected) {
    fatalError(console,
               RunError(ErrorKind::unprintable, Location::unknown,
                        ErrorCause{"unexpected failure: ", SystemWords{unexpected.what()}}),
               errors);
  }
}

int runToEnd(Platform& platform, std::string_view commandTail, RunObserver* observer) {
  try {
    runProgram(platform, commandTail, observer);
    normalEnd(platform.console);
  } catch (...) {
    reportHandledFailure(platform.console, platform.errors);
  }
  return 0;
}

InterpreterChoice chooseInterpreter(FileSystem& fs, const std::optional<std::string>& comspec) {
  if (comspec) return {InterpreterChoice::Kind::comspec, *comspec};
  constexpr const char* kRootInterpreter = "\\COMMAND.COM";
  if (fs.fileSize(kRootInterpreter))
    return {InterpreterChoice::Kind::rootCommand, kRootInterpreter};
  return {};
}

int runOnSystem(std::string_view commandTail, const std::optional<std::string>& comspec) {
  std::unique_ptr<Console> console;
  const OutputCharset errors = standardErrorCharset();
  try {
    console = makeSystemConsole();
    auto fs = makeSystemFileSystem();
    auto commands = chooseCommandRunner(*fs, comspec, writeErrorLine);
    Platform platform{*fs, *console, *commands, errors};
    return runToEnd(platform, commandTail);
  } catch (const std::bad_alloc&) {
    const RunError error = memoryError();
    if (console) {
      fatalError(*console, error, errors);
    } else {
      writeReportWithoutConsole(error, errors);
    }
  }
  return 0;
}

std::unique_ptr<CommandRunner> chooseCommandRunner(FileSystem& fs,
                                                   const std::optional<std::string>& comspec,
                                                   MessageSink messages) {
  const InterpreterChoice choice = chooseInterpreter(fs, comspec);
  if (choice.kind != InterpreterChoice::Kind::builtin)
    return makeOutsideInterpreter(choice.program);
  return std::make_unique<BuiltinInterpreter>(fs, std::move(messages));
}

}  // namespace kelvanir
