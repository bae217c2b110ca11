// A dry run: the program's own phases against a file system that changes nothing, a command
// runner that runs nothing and the silent console. What the phases read and decided is kept
// for the check's report; the fatal report, when the run would end with one, too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/dry_run_file_system.h"
#include "driver/program.h"
#include "io/command_runner.h"
#include "io/file_system.h"
#include "lists/builtin_interpreter.h"
#include "lists/selection.h"

namespace kelvanir {

// The sort commands of a dry run. The program's own RENAME, SORT and DEL run as in a run, on
// the dry run's files, so that what they do (and what they cannot) is what a run meets; an
// outside interpreter runs nothing: before each command it is asked whether it could start
// (reading its program from `disk`, the real file system), and the command fails as that start
// would.
class DryRunCommands final : public CommandRunner {
 public:
  // `program` is the outside interpreter's; empty for the program's own, whose messages are
  // dropped: what its commands meet is kept by `files` (a failed RENAME).
  DryRunCommands(CommandRunner& interpreter, FileSystem& disk, DryRunFileSystem& files,
                 std::string program)
      : interpreter_(interpreter),
        disk_(disk),
        files_(files),
        program_(std::move(program)),
        own_(files, [](std::string_view) {}) {}
  void run(std::string_view command) override;
  StartOutlook predictStart(FileSystem& fs) override { return interpreter_.predictStart(fs); }

 private:
  CommandRunner& interpreter_;
  FileSystem& disk_;
  DryRunFileSystem& files_;
  std::string program_;
  BuiltinInterpreter own_;
};

// What the check learns from the phases of its dry run; each item is filled in when its phase
// has run.
struct RunObserver {
  // The name given by --user=, searched for in USERS.DAT as the log's would be; CALLERS.LOG is
  // then not read.
  std::optional<Text> givenCallerName;
  ConfigurationFacts configurationFacts;
  std::optional<Configuration> configuration;
  bool localMode = false;
  CallerFacts callerFacts;
  std::optional<Caller> caller;
  std::optional<std::vector<std::int64_t>> entryCount;
  std::optional<std::int64_t> pageTotal;
  // The networks whose sort commands were skipped, in order, as far as the sorting got.
  std::vector<SkippedSort> skippedSorts;
  bool screenWritten = false;
};

class DryRun {
 public:
  // `fs` is the real file system; it is only read. `interpreter` is the command runner a run
  // would use; it is only asked whether it could start. The run's own lines are shown for
  // `output`, the character set of the report that quotes them.
  DryRun(FileSystem& fs, CommandRunner& interpreter, const std::optional<std::string>& comspec,
         OutputCharset output);

  // Runs the phases once, as a run with `commandTail` would; `conferences` learns what became
  // of every conference of the scan. A `callerName` is searched for in USERS.DAT in place of
  // the name of the log's last logon. The run's failures end in its fatal report, kept here;
  // memory running out in the check is the check's own and throws std::bad_alloc.
  void run(std::string_view commandTail, const std::optional<Text>& callerName,
           SelectionObserver conferences);

  // The files as the run left them: what it opened, and what it would have written.
  DryRunFileSystem& files() { return files_; }
  const RunObserver& observer() const { return observer_; }
  const InterpreterChoice& interpreter() const { return choice_; }
  // The error the run ends with; nothing after a normal end.
  const std::optional<RunError>& error() const { return error_; }
  // The bytes of the fatal report the run ends with; empty after a normal end.
  const std::string& fatalReport() const { return fatalReport_; }
  // The line a run writes on standard error after that report, naming its cause; without its
  // line end.
  const std::string& causeLine() const { return causeLine_; }
  // The program's own messages that a run writes on standard error, each without its line end.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  DryRunFileSystem files_;
  InterpreterChoice choice_;
  DryRunCommands commands_;
  RunObserver observer_;
  OutputCharset output_;
  std::optional<RunError> error_;
  std::string fatalReport_;
  std::string causeLine_;
  std::vector<std::string> messages_;
};

}  // namespace kelvanir
