// The configuration check (--check, /CHECK): a run of the program's own phases against a file
// system that changes nothing, a command runner that runs nothing and the silent console,
// followed by a plain report of what the run read, whom it took for the caller, what it would
// list and write, and how it would end. Every rule is the run's own; the check only watches.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/shown_text.h"
#include "base/text.h"
#include "check/check_report.h"
#include "io/command_runner.h"
#include "io/file_system.h"
#include "io/run_lock.h"

namespace kelvanir {

// What the check is asked.
struct CheckRequest {
  std::string commandTail;         // of the run that is checked
  std::optional<Text> callerName;  // "--user=": the caller's name, instead of the log's
  bool show = false;               // "--show": the display screen after the report
  bool quiet = false;              // "--quiet": only what needs the sysop's attention
  bool argumentsUtf8 = false;      // the arguments were UTF-8, turned into code page 437
  // The character set of standard output, where the report and the screen go.
  OutputCharset output = OutputCharset::other;
};

// Checks the board that a run in the current directory would see. `fs` is the real file
// system; it is only read. `interpreter` is the command runner that a run would choose (see
// chooseCommandRunner); it is only asked whether it could start. `lock` is the run lock of the
// directory: the check tries it without waiting and lets it go at once, to say whether a run
// is working meanwhile; that changes no status.
CheckResult checkConfiguration(FileSystem& fs, CommandRunner& interpreter,
                               const std::optional<std::string>& comspec,
                               const CheckRequest& request, RunLock& lock);

}  // namespace kelvanir
