// Sorting the network list files through the command interpreter: for each network k,
// "RENAME k.DAT k.BAK", "SORT <k.BAK >k.DAT" and "DEL k.BAK", when SortFlag is exactly "1".
// Between the commands the program checks the files, so that a failing interpreter or SORT
// never loses a list or a line of it, and a stale backup never replaces a fresh one.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir {

// The lines of a text file read by the text-line rule, as a count and two order-independent
// sums of a 64-bit hash of each line: equal digests mean the same lines in any order.
struct LineDigest {
  std::int64_t count = 0;
  std::uint64_t sum = 0;
  std::uint64_t exclusiveOr = 0;
  bool operator==(const LineDigest&) const;
};

// The digest of the file `path`; nothing when it cannot be opened or read.
std::optional<LineDigest> digestLines(FileSystem& fs, const Text& path);

// True only for a SortFlag of exactly "1"; "0", "1 ", "yes" and any other text leave the lists
// unsorted.
bool asksForSorting(const Text& sortFlag);

void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      std::size_t networkCount);

}  // namespace kelvanir
