// What a system path names on Windows, and what an open of it would give.
#pragma once

#include <optional>
#include <string>

#include "io/file_system.h"

namespace kelvanir {

// The identity of the file `path` names, links followed, without any access to its data.
std::optional<FileIdentity> identityOfPath(const std::string& path);

// A name that the system reports as a link (a reparse point) whose target does not exist:
// creating through it would create the target, which may be any path of the system.
bool isLinkToNothing(const std::string& path);

// The facts of `systemName`, the system path of a DOS path (empty: the working directory).
EntryFacts describeEntry(const std::string& systemName);

// What the file system's open of `path`, a system path, would give now.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way);

}  // namespace kelvanir
