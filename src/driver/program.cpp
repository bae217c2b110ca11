// The run's phases and its end.
#include "driver/program.h"

#include <ctime>
#include <new>
#include <numeric>

#include "base/shown_text.h"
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
  HeldRunLock(RunLock& lock, Console& console, OutputCharset errors) : lock_(lock) {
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
                        shownText(attempt.reason, TextSource::system, errors) +
                        "): running without the lock");
    }
  }
  ~HeldRunLock() { lock_.release(); }
  HeldRunLock(const HeldRunLock&) = delete;
  HeldRunLock& operator=(const HeldRunLock&) = delete;

 private:
  RunLock& lock_;
};

// The time of the summary line: the local time now.
std::array<char, 20> timeNow() { return localTimeText(std::time(nullptr)); }

// The exit status of a run that ended with a fatal report.
int statusAfterReport(const RunEnding& ending) { return ending.exitStatus ? kReportExitStatus : 0; }

// The report, its cause, the summary line when asked for, and the key prompt; the status.
int endWithReport(Console& console, const RunError& error, const RunEnding& ending,
                  OutputCharset errors) {
  const ReportSummary summary(timeNow().data(), error);
  fatalError(console, error, errors, ending.summary ? summary.view() : std::string_view());
  return statusAfterReport(ending);
}

}  // namespace

// The switch is found in either case and anywhere in the tail, also inside a longer word: "/l",
// "/LOCAL" and "A/LIST" all count.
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

RunTotals runProgram(Platform& platform, std::string_view commandTail) {
  showBanner(platform.console);
  const HeldRunLock held(platform.lock, platform.console, platform.errors);
  ConfigurationFacts configurationFacts;
  const Configuration configuration = configureRun(platform, configurationFacts);
  RunTotals totals;
  totals.localMode = hasLocalSwitch(commandTail);
  totals.caller =
      identifyCaller(platform.fs, configuration.settings, totals.localMode, totals.callerFacts);
  const ListsWritten lists = selectConferences(platform.fs, configuration, totals.caller,
                                               panelSteps(platform.console), SelectionObserver());
  const std::vector<std::int64_t> entryCount = lists.entryCount();
  totals.listCount = static_cast<std::int64_t>(configuration.networks.size());
  totals.entryCount = std::accumulate(entryCount.begin(), entryCount.end(), std::int64_t{0});
  totals.pageTotal = countDisplayPages(entryCount);
  finishRun(platform, configuration, lists.content, totals.pageTotal, SkippedSortSink());
  return totals;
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

int runToEnd(Platform& platform, std::string_view commandTail, const RunEnding& ending) {
  try {
    const RunTotals totals = runProgram(platform, commandTail);
    std::string summary;
    if (ending.summary) summary = normalEndSummary(timeNow().data(), totals, platform.errors);
    normalEnd(platform.console);
    if (ending.summary) platform.console.writeCause(summary);
    return 0;
  } catch (...) {
    return endWithReport(platform.console, handledFailure(), ending, platform.errors);
  }
}

InterpreterChoice chooseInterpreter(FileSystem& fs, const std::optional<std::string>& comspec) {
  // COMSPEC wins without a look at whether the program it names exists; only the root interpreter
  // is looked for.
  if (comspec) return {InterpreterChoice::Kind::comspec, *comspec};
  constexpr const char* kRootInterpreter = "\\COMMAND.COM";
  if (fs.fileSize(kRootInterpreter))
    return {InterpreterChoice::Kind::rootCommand, kRootInterpreter};
  return {};
}

int runOnSystem(std::string_view commandTail, const std::optional<std::string>& comspec,
                const RunEnding& ending) {
  std::unique_ptr<Console> console;
  const OutputCharset errors = standardErrorCharset();
  try {
    console = makeSystemConsole();
    auto fs = makeSystemFileSystem();
    auto commands = chooseCommandRunner(*fs, comspec, writeErrorLine);
    auto lock = makeWorkingDirectoryLock();
    Platform platform{*fs, *console, *commands, errors, *lock, writeErrorLine};
    return runToEnd(platform, commandTail, ending);
  } catch (const std::bad_alloc&) {
    const RunError error = memoryError();
    if (console) return endWithReport(*console, error, ending, errors);
    return endWithoutConsole(error, ending, errors);
  }
}

int endWithoutConsole(const RunError& error, const RunEnding& ending, OutputCharset errors) {
  writeReportWithoutConsole(error, errors);
  if (ending.summary) writeErrorLine(ReportSummary(timeNow().data(), error).view());
  return statusAfterReport(ending);
}

std::unique_ptr<CommandRunner> chooseCommandRunner(FileSystem& fs,
                                                   const std::optional<std::string>& comspec,
                                                   MessageSink messages) {
  const InterpreterChoice choice = chooseInterpreter(fs, comspec);
  if (choice.kind != InterpreterChoice::Kind::builtin)
    return makeOutsideInterpreter(choice.program);
  // Only the builtin interpreter takes the message sink; an outside one leaves it unused.
  return std::make_unique<BuiltinInterpreter>(fs, std::move(messages));
}

}  // namespace kelvanir
