// The rules of the operations on a file by its name, renaming and removing, alike on every
// system. Each file system gathers the facts and calls the rule before (rename) or after
// (remove) its system's call.
#pragma once

#include <string_view>

#include "io/file_system.h"
#include "io/system_answer.h"

namespace kelvanir {

// What a rename is decided by before the system renames anything.
struct RenameFacts {
  SystemAnswer source;          // the system's answer when asked for the file to rename
  bool targetTaken = false;     // another entry has the new name already
  std::string_view takenWords;  // the system's words for a name that is taken
};

// A rename never replaces its target: a missing source is "File not found"; a new name that
// another entry has already is "Path/File Access Error", and both are left as they are; a
// failure to find the source takes its kind by the table of steps. None: the system may rename.
// The program's own RENAME, and the checks of the sort phase, rely on it.
Failure decideRename(const RenameFacts& facts);

// How a removal ends for the system's answer to it: a missing file is "File not found", any
// other failure takes its kind by the table of steps.
Failure decideRemove(const SystemAnswer& answer);

}  // namespace kelvanir
