// The three sort commands per network, with the checks that keep every list complete.
#include "lists/sorting.h"

#include <new>

#include "io/files.h"
#include "io/text_input.h"
#include "lists/list_entry.h"

namespace kelvanir {
namespace {

// A 64-bit hash of one line: FNV-1a, then a final mix so that similar lines spread apart.
std::uint64_t lineHash(std::string_view line) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : line) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

bool LineDigest::operator==(const LineDigest&) const = default;

std::optional<LineDigest> digestLines(FileSystem& fs, const Text& path) {
  try {
    TextInput in = openTextInput(fs, path, Location::startInterpreter, Location::startInterpreter);
    LineDigest digest;
    while (!in.atEndOfText()) {
      const std::uint64_t h = lineHash(in.readTextLineView());
      ++digest.count;
      digest.sum += h;
      digest.exclusiveOr ^= h;
    }
    in.close();
    return digest;
  } catch (const RunError&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

// Puts the backup back as the list, as it was written. A failure here would leave a list
// missing or wrong, so it ends the run where it happened.
void restoreBackup(FileSystem& fs, const Text& list, const Text& backup) {
  if (fs.fileSize(list))
    raiseIfFailed(fs.remove(list), FileStep::remove, list, Location::restoreList);
  if (const Failure renamed = fs.rename(backup, list); !renamed.ok()) {
    throw RunError(renamed.kind, Location::restoreList, renameCause(backup, list, renamed));
  }
}

void sortRenamedList(CommandRunner& runner, FileSystem& fs, const Text& list, const Text& backup);

void sortNetworkList(CommandRunner& runner, FileSystem& fs, std::size_t k) {
  const Text list = listFileName(k);
  const Text backup = listFileName(k, ".BAK");
  // The list was written afresh by this run, so a backup still there is an interrupted
  // earlier run's: sorting it would bring its lines back.
  // A backup that cannot be removed makes the RENAME fail, and the list stays unsorted.
  if (fs.fileSize(backup)) (void)fs.remove(backup);

  const Text rename = "RENAME " + list + " " + backup;
  bool renamed = false;
  try {
    runCommand(runner, rename);
    if (fs.fileSize(list) || !fs.fileSize(backup)) return;  // the rename failed: stays unsorted
    renamed = true;
    sortRenamedList(runner, fs, list, backup);
  } catch (...) {
    // The run ends with this failure (an interpreter that cannot start, memory run out), but
    // the list must not be left behind as its backup.
    try {
      if (fs.fileSize(backup) && (renamed || !fs.fileSize(list))) restoreBackup(fs, list, backup);
    } catch (...) {
    }
    throw;
  }
}

void sortRenamedList(CommandRunner& runner, FileSystem& fs, const Text& list, const Text& backup) {
  runCommand(runner, "SORT <" + backup + " >" + list);
  if (!fs.fileSize(backup)) return;  // the backup went away: keep what the interpreter left
  // A sorted list holds exactly the backup's lines, in any order; a SORT that failed, lost,
  // garbled or duplicated lines is undone.
  const auto expected = digestLines(fs, backup);
  if (!fs.fileSize(list) || !expected || digestLines(fs, list) != expected) {
    restoreBackup(fs, list, backup);
    return;
  }
  runCommand(runner, "DEL " + backup);
  // An interpreter that deleted the list instead of the backup.
  if (!fs.fileSize(list) && fs.fileSize(backup)) restoreBackup(fs, list, backup);
}

}  // namespace

bool asksForSorting(const Text& sortFlag) { return sortFlag == "1"; }

void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      std::size_t networkCount) {
  if (!asksForSorting(sortFlag)) return;
  for (std::size_t k = 1; k <= networkCount; ++k) sortNetworkList(runner, fs, k);
}

}  // namespace kelvanir
