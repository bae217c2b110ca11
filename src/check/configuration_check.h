// The configuration check (--check, /CHECK): a run of the program's own phases against a file
// system that changes nothing, a command runner that runs nothing and the silent console,
// followed by a plain report of what the run read, whom it took for the caller, what it would
// list and write, and how it would end. Every rule is the run's own; the check only watches.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/check_report.h"
#include "io/file_system.h"

namespace kelvanir {

// Checks the board that a run with `commandTail` in the current directory would see. `fs` is
// the real file system; it is only read. `utf8`: names in code page 437 are shown as UTF-8.
CheckResult checkConfiguration(FileSystem& fs, const std::optional<std::string>& comspec,
                               std::string_view commandTail, bool utf8);

}  // namespace kelvanir
