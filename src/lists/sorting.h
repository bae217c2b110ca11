// Sorting the network list files through the command interpreter: for each network k,
// "RENAME k.DAT k.BAK", "SORT <k.BAK >k.DAT" and "DEL k.BAK", when SortFlag is exactly "1".
// Between the commands the program checks the files, so that a failing interpreter or SORT
// never loses a list or a line of it, and a stale backup never replaces a fresh one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/text.h"
#include "io/command_runner.h"
#include "io/file_system.h"
#include "lists/line_digest.h"

namespace kelvanir {

// The digest of the file `path`, read by the text-line rule; nothing when it cannot be opened
// or read. Memory running out is raised.
std::optional<LineDigest> digestLines(FileSystem& fs, const Text& path);

// True only for a SortFlag of exactly "1"; "0", "1 ", "yes" and any other text leave the lists
// unsorted.
bool asksForSorting(const Text& sortFlag);

// For each network k, in order, the three commands with the checks between them: the list must
// afterwards hold exactly `written[k - 1]`, the lines the run wrote into it (its backup goes
// back otherwise), or the run ends with "Device I/O error" when neither the list nor its
// backup holds them. From each RENAME until the check after its DEL, any other end of the run
// first puts the backup back (see io/backup_restore.h).
void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      const std::vector<LineDigest>& written);

}  // namespace kelvanir
