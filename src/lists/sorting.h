// Sorting the network list files through the command interpreter: for each network k,
// "RENAME k.DAT k.BAK", "SORT <k.BAK >k.DAT" and "DEL k.BAK", when SortFlag is exactly "1".
// Between the commands the program checks the files, so that a failing interpreter or SORT
// never loses a list or a line of it, and a stale backup never replaces a fresh one.
#pragma once

#include <cstdint>
#include <functional>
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

// A network whose three commands were skipped before its RENAME, so that its list stays
// unsorted, and why, in words for the sysop.
struct SkippedSort {
  std::size_t network = 0;
  ErrorCause why;
};

// Told of each network whose commands are skipped, as it is skipped.
using SkippedSortSink = std::function<void(const SkippedSort& skipped)>;

// Before the RENAME of network k: an entry k.BAK still there is an interrupted earlier run's,
// since the list was written afresh by this run, and sorting it would bring its lines back.
// It is removed by its own name (FileSystem::remove: a link as a link, never a directory),
// unless it is the same file (links followed) as one of the list files 1.DAT to
// `networkCount`.DAT that this run wrote: removing it would remove that list. Returns why
// network k's commands must be skipped, nothing when they may run: the backup is such a list
// (nothing is removed), or it cannot be removed.
std::optional<ErrorCause> clearStaleBackup(FileSystem& fs, std::size_t k, std::size_t networkCount);

// Network k's three commands with the checks between them, after clearStaleBackup: the list
// must afterwards hold exactly `written[k - 1]`, the lines the run wrote into it (its backup
// goes back otherwise), or the run ends with "Device I/O error" when neither the list nor its
// backup holds them. From the RENAME until the check after its DEL, any other end of the run
// first puts the backup back (see io/backup_restore.h). Returns why the commands were skipped,
// nothing when they ran.
std::optional<ErrorCause> sortNetworkList(CommandRunner& runner, FileSystem& fs, std::size_t k,
                                          const std::vector<LineDigest>& written);

// sortNetworkList for each network k, in order; `skipped` is told of each network whose
// commands are skipped.
void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      const std::vector<LineDigest>& written, const SkippedSortSink& skipped);

}  // namespace kelvanir
