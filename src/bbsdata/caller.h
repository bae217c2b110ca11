// Caller identification: the user for whom the display screen is built. In local mode it is
// the first record of USERS.DAT; otherwise the last logon in CALLERS.LOG names the caller and
// the first USERS.DAT record whose Name, else SecondName, contains that name is the caller.
// An empty name (no logon in the log) identifies nobody; USERS.DAT is still opened.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "config/configuration.h"
#include "io/file_system.h"

namespace kelvanir {

struct Caller {
  std::int64_t recordNumber = 0;  // 0 when nobody was identified
  std::int16_t security = 0;
};

// The name before the first "logged on" of the last line holding it, less the one character
// in front of it; empty when no line holds it, and for a line that begins with "logged on".
Text findCallerName(FileSystem& fs, const Settings& settings);

Caller identifyCaller(FileSystem& fs, const Settings& settings, bool localMode);

}  // namespace kelvanir
