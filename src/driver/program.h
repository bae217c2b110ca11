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
#include "io/command_runner.h"
#include "io/file_system.h"
#include "io/run_lock.h"
#include "lists/builtin_interpreter.h"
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

// True when the command tail in capitals contains "/L" anywhere.
bool hasLocalSwitch(std::string_view commandTail);

// What the configuration check learns from the phases of a run; each item is filled in when
// its phase has run. A run passes none.
struct RunObserver {
  // Set by the check before the phases run, for a caller it is asked about: this name is
  // searched for in USERS.DAT as the log's would be, and CALLERS.LOG is not read.
  std::optional<Text> givenCallerName;
  ConfigurationFacts configurationFacts;
  std::optional<Configuration> configuration;
  bool localMode = false;
  CallerFacts callerFacts;
  std::optional<Caller> caller;
  SelectionObserver conferences;
  std::optional<std::vector<std::int64_t>> entryCount;
  std::optional<std::int64_t> pageTotal;
  // The networks whose sort commands were skipped, in order, as far as the sorting got.
  std::vector<SkippedSort> skippedSorts;
  bool screenWritten = false;
};

// The phases: banner, the run lock, configuration, per-network counts, command line, caller,
// selection, page total, sorting, step 4, display screen, end. A failure raises RunError and
// the later phases do not run; the lock is released either way, before any key prompt.
void runProgram(Platform& platform, std::string_view commandTail, RunObserver* observer = nullptr);

// Inside a catch: the fatal error report of the failure being handled, a RunError as raised,
// memory running out as the memory report, anything else from the standard library as
// "Unprintable error"; any other exception passes on. The cause's line is shown for
// `errors`, the character set of standard error.
void reportHandledFailure(Console& console, OutputCharset errors);

// Runs the program to its end: a failure ends in the fatal error report. Always returns the
// exit status 0.
int runToEnd(Platform& platform, std::string_view commandTail, RunObserver* observer = nullptr);

// Makes the real platform objects (console, file system, interpreter, the working directory's
// lock) and runs the program
// with them to its end. Memory running out while they are made ends in the report like any
// failure of the run, never in an abort. Always returns the exit status 0.
int runOnSystem(std::string_view commandTail, const std::optional<std::string>& comspec);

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
