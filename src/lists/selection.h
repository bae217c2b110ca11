// Conference selection: the conferences of MCONF.DAT that the caller may see, written as
// ListEntry lines into the list file of the first network whose Key matches, and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bbsdata/caller.h"
#include "config/configuration.h"
#include "io/file_system.h"

namespace kelvanir {

// Marks status panel step 1 to 4 as the current one.
using StepMarker = std::function<void(int step)>;

// Creates list files 1.DAT to the last network's file before the first record is read, scans
// MCONF.DAT and returns EntryCount, one count per network. Marks step 1 for every record, step
// 2 before every supplement test and step 3 before every line written. A caller who was not
// identified sees no conference that asks for the supplement test; USERS.SUP is then not read.
std::vector<std::int64_t> selectConferences(FileSystem& fs, const Configuration& configuration,
                                            const Caller& caller, const StepMarker& markStep);

}  // namespace kelvanir
