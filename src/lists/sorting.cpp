// The three sort commands per network, with the checks that keep every list complete.
#include "lists/sorting.h"

#include "lists/list_entry.h"

namespace kelvanir {
namespace {

// Puts the backup back as the list, as it was written. A failure here would leave a list
// missing or wrong, so it ends the run where it happened.
void restoreBackup(FileSystem& fs, const Text& list, const Text& backup) {
  if (fs.fileSize(list)) raiseIfFailed(fs.remove(list), Location::restoreList);
  raiseIfFailed(fs.rename(backup, list), Location::restoreList);
}

void sortNetworkList(CommandRunner& runner, FileSystem& fs, std::int64_t k) {
  const Text list = listFileName(k);
  const Text backup = listFileName(k, ".BAK");
  // The list was written afresh by this run, so a backup still there is an interrupted
  // earlier run's: sorting it would bring its lines back.
  // A backup that cannot be removed makes the RENAME fail, and the list stays unsorted.
  if (fs.fileSize(backup)) (void)fs.remove(backup);

  runCommand(runner, "RENAME " + list + " " + backup);
  if (fs.fileSize(list) || !fs.fileSize(backup)) return;  // the rename failed: stays unsorted

  runCommand(runner, "SORT <" + backup + " >" + list);
  const auto backupSize = fs.fileSize(backup);
  if (!backupSize) return;  // the backup went away: keep what the interpreter left
  const auto listSize = fs.fileSize(list);
  if (!listSize || *listSize != *backupSize) {
    restoreBackup(fs, list, backup);  // SORT failed or lost lines
    return;
  }
  runCommand(runner, "DEL " + backup);
}

}  // namespace

void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      std::size_t networkCount) {
  if (sortFlag != "1") return;  // "0", and any other text, leaves the lists unsorted
  for (std::size_t k = 1; k <= networkCount; ++k) {
    sortNetworkList(runner, fs, static_cast<std::int64_t>(k));
  }
}

}  // namespace kelvanir
