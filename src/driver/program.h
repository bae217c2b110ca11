// The program driver: the phases of a run in their fixed order, and the one place where a
// failure of any phase is reported.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/caller.h"
#include "config/configuration.h"
#include "console/console.h"
#include "driver/run_summary.h"
#include "io/command_runner.h"
#include "io/file_system.h"
#include "io/run_lock.h"
#include "lists/builtin_interpreter.h"
#include "lists/line_digest.h"
#include "lists/selection.h"
#include "lists/sorting.h"

namespace kelvanir {

struct Platform {
  FileSystem& fs;
  Console& console;
  CommandRunner& commands;
  // The character set of standard error, where the program's own lines go.
  OutputCharset errors;
  // Held from before the first file is opened until the last one is closed.
  RunLock& lock;
  // The program's own one-line messages (a network whose sort commands are skipped), each
  // given without its line end, for standard error.
  MessageSink messages;
};

// How a run ends, beyond the report: what a batch file or systemd is to see of it.
struct RunEnding {
  bool exitStatus = false;  // a run that ends with a fatal report ends with status 2
  bool summary = false;     // one line on standard error says how the run ended
};

// The exit status of a run that ends with a fatal report, when it is asked for: the check's
// status for the same outcome.
constexpr int kReportExitStatus = 2;

// True when the command tail in capitals contains "/L" anywhere.
bool hasLocalSwitch(std::string_view commandTail);

// The phases of a run in their fixed order: the banner (showBanner); configureRun; the caller
// (identifyCaller); the scan (selectConferences) and the page total (countDisplayPages);
// finishRun. runProgram composes them for a run; the configuration check composes them for
// its dry run, keeping what each phase found. A failure raises RunError and the later phases
// do not run.

// KELVAN.CFG (`facts` learns what was read of it), and the host files protected.
Configuration configureRun(Platform& platform, ConfigurationFacts& facts);

// The sort of the lists whose content the scan wrote (a network whose sort is skipped is said
// in platform.messages, and `skippedSorts`, unless empty, learns it), step 4, the display
// screen of `pageTotal` pages, and the panel's end.
void finishRun(Platform& platform, const Configuration& configuration,
               const std::vector<LineDigest>& content, std::int64_t pageTotal,
               const SkippedSortSink& skippedSorts);

// Marks the steps of the scan on the panel of `console`.
StepMarker panelSteps(Console& console);

// The phases of a run, in their order, with the run lock held from after the banner until they
// end; the lock is released either way, before any key prompt. Returns what the run did.
RunTotals runProgram(Platform& platform, std::string_view commandTail);

// Inside a catch: the error that the failure being handled is reported as, a RunError as
// raised, memory running out as the memory error, anything else from the standard library as
// "Unprintable error"; any other exception passes on.
RunError handledFailure();

// Runs the program to its end: a failure ends in the fatal error report; the summary line
// follows when `ending` asks for it. Returns the exit status: 0, or kReportExitStatus after a
// report when `ending` asks for it.
int runToEnd(Platform& platform, std::string_view commandTail, const RunEnding& ending);

// The end of a run that fails before there is a console: the report on standard output, its
// cause, and the summary line when `ending` asks for it; returns the exit status. Allocates
// nothing: memory running out is such a failure.
int endWithoutConsole(const RunError& error, const RunEnding& ending, OutputCharset errors);

// Makes the real platform objects (console, file system, interpreter, the working directory's
// lock) and runs the program with them to its end. Memory running out while they are made ends
// in the report like any failure of the run, never in an abort. Returns the exit status as
// runToEnd does.
int runOnSystem(std::string_view commandTail, const std::optional<std::string>& comspec,
                const RunEnding& ending);

// The interpreter of the sort commands: COMSPEC when set, else "\COMMAND.COM" when it exists,
// else the program's own.
struct InterpreterChoice {
  enum class Kind { comspec, rootCommand, builtin } kind = Kind::builtin;
  std::string program;  // of an outside interpreter
};
InterpreterChoice chooseInterpreter(FileSystem& fs, const std::optional<std::string>& comspec);

// The chosen interpreter; the program's own writes its messages to `messages`.
std::unique_ptr<CommandRunner> chooseCommandRunner(FileSystem& fs,
                                                   const std::optional<std::string>& comspec,
                                                   MessageSink messages);

}  // namespace kelvanir
