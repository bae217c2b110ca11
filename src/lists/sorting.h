// Sorting the network list files through the command interpreter: for each network k,
// "RENAME k.DAT k.BAK", "SORT <k.BAK >k.DAT" and "DEL k.BAK", when SortFlag is exactly "1".
// Between the commands the program checks the files, so that a failing interpreter or SORT
// never loses a list and a stale backup never replaces a fresh one.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir {

void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      std::size_t networkCount);

}  // namespace kelvanir
