// What a system path names on POSIX, and what an open of it would give, for the user running
// the program.
#pragma once

#include <string>

#include "io/file_system.h"

namespace kelvanir {

// The facts of `path`, the system path the lookup found (empty: the working directory).
EntryFacts describeEntry(const std::string& path);

// What the file system's open of `path`, the system path the lookup found, would give now.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way);

}  // namespace kelvanir
