// The one rule that decides an open, alike on every system. Each file system gathers the
// facts: the real open from what its system calls answered and what the opened file is, the
// prediction of the configuration check from the entry's type and mode and its directory's,
// without opening anything. The same function then decides both.
#pragma once

#include <string_view>

#include "io/file_system.h"
#include "io/system_answer.h"

namespace kelvanir {

// The adapter's words for the entries it refuses after they opened.
struct RefusalWords {
  std::string_view directory;   // an input, a record file or an output that is a directory
  std::string_view notRegular;  // an input or a record file that is not a regular file
};

// What an open is decided by. An answer is asked only when the rule needs it: a real open
// tries the calls in the order the rule reads them and leaves the rest allowed.
struct OpenFacts {
  EntryType type = EntryType::missing;  // what the name leads to, links followed
  bool linkToNothing = false;           // the name is a symbolic link whose target is missing
  bool directoryExists = true;          // the directory the name is in, for a missing entry
  SystemAnswer readWrite;               // a record file's first call
  SystemAnswer write;                   // an output's call, a record file's second
  SystemAnswer read;                    // an input's call, a record file's third
  SystemAnswer create;                  // creating a missing output or record file
  RefusalWords words;
};

struct OpenDecision {
  Failure failure;
  Access granted = Access::none;  // of a record file that opens
  bool creates = false;           // the open makes the file
};

// How `open(path, way)` ends for `facts`:
// - a text input (and an inspection) opens for reading, or fails as its call failed;
// - a text output opens an existing entry for writing, else creates it;
// - a record file opens with the widest access granted (read-write, write, read), else is
//   created empty;
// - neither is ever opened or created through a symbolic link to nothing, whose target may be
//   any path of the system;
// - a missing entry in a missing directory is "Path not found"; other failures take their kind
//   by the way of opening (openFailureKind);
// - an input or a record file that opened but is not a regular file is refused, and so is an
//   output that is a directory.
OpenDecision decideOpen(OpenWay way, const OpenFacts& facts);

}  // namespace kelvanir
