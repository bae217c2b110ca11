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
  bool runsOwnCommands() const override { return commands_.runsOwnCommands(); }

 private:
  CommandRunner& commands_;
  Console& console_;
};

// The run lock, held from before the run's first file is opened until its last file is closed:
// the lock goes when the phases end, however they end, before any key prompt, so that a run
// waiting for a key never holds another run.
class HeldRunLock {
 public:
  HeldRunLock(RunLock& lock, Console& console) : lock_(lock) {
    RunLock::Attempt attempt = lock_.tryTake();
    if (attempt.outcome == RunLock::Outcome::heldByARun) {
      // Someone at a terminal learns why nothing moves; a journal needs no such line.
      if (standardErrorIsTerminal()) {
        console.writeNote(
            "kelvanir: another run is working in this directory; this one waits until it ends");
      }
      attempt = lock_.take();
    }
    if (attempt.outcome == RunLock::Outcome::unavailable) {
      console.writeNote("kelvanir: cannot lock this directory against a second run (" +
                        attempt.reason + "): running without the lock");
    }
  }
  ~HeldRunLock() { lock_.release(); }
  HeldRunLock(const HeldRunLock&) = delete;
  HeldRunLock& operator=(const HeldRunLock&) = delete;

 private:
  RunLock& lock_;
};

}  // namespace

bool hasLocalSwitch(std::string_view commandTail) {
  return capitals(commandTail).find("/L") != Text::npos;
}

Configuration configureRun(Platform& platform, ConfigurationFacts& facts) {
  Configuration configuration = loadConfiguration(platform.fs, facts);
  protectHostFiles(platform.fs, configuration.settings);
  return configuration;
}

void finishRun(Platform& platform, const Configuration& configuration,
               const std::vector<LineDigest>& content, std::int64_t pageTotal,
               const SkippedSortSink& skippedSorts) {
  HandingOverRunner commands(platform.commands, platform.console);
  // The message shows where the panel left the cursor, as an interpreter's output does.
  const auto skipped = [&](const SkippedSort& sort) {
    platform.console.handOver();
    platform.messages(CauseLine(sort.why, platform.errors).view());
    if (skippedSorts) skippedSorts(sort);
  };
  sortNetworkLists(commands, platform.fs, configuration.settings.sortFlag, content, skipped);
  markStep(platform.console, 4);
  writeDisplayScreen(platform.fs, configuration, pageTotal);
  finishPanel(platform.console);
}

StepMarker panelSteps(Console& console) {
  return [&console](int step) { markStep(console, step); };
}

void runProgram(Platform& platform, std::string_view commandTail) {
  showBanner(platform.console);
  const HeldRunLock held(platform.lock, platform.console);
  ConfigurationFacts configurationFacts;
  const Configuration configuration = configureRun(platform, configurationFacts);
  CallerFacts callerFacts;
  const Caller caller =
      identifyCaller(platform.fs, configuration.settings, hasLocalSwitch(commandTail), callerFacts);
  const ListsWritten lists = selectConferences(platform.fs, configuration, caller,
                                               panelSteps(platform.console), SelectionObserver());
  finishRun(platform, configuration, lists.content, countDisplayPages(lists.entryCount()),
            SkippedSortSink());
}

RunError handledFailure() {
  try {
    throw;
  } catch (const RunError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return memoryError();
  } catch (const std::exception& unexpected) {
    return RunError(ErrorKind::unprintable, Location::unknown,
                    ErrorCause{"unexpected failure: ", SystemWords{unexpected.what()}});
  }
}

void reportHandledFailure(Console& console, OutputCharset errors) {
  fatalError(console, handledFailure(), errors);
}

int runToEnd(Platform& platform, std::string_view commandTail) {
  try {
    runProgram(platform, commandTail);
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
    auto lock = makeWorkingDirectoryLock();
    Platform platform{*fs, *console, *commands, errors, *lock, writeErrorLine};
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
