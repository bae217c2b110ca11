// The three sort commands per network, with the checks that keep every list complete.
#include "lists/sorting.h"

#include <exception>

#include "base/numbers.h"
#include "io/backup_restore.h"
#include "io/files.h"
#include "io/text_input.h"
#include "lists/list_entry.h"

namespace kelvanir {

std::optional<LineDigest> digestLines(FileSystem& fs, const Text& path) {
  // Memory running out is not caught: the run ends with its report, and the armed backup goes
  // back as the list.
  try {
    TextInput in = openTextInput(fs, path, Location::startInterpreter, Location::startInterpreter);
    LineDigest digest;
    while (!in.atEndOfText()) digest.add(in.readTextLineView());
    in.close();
    return digest;
  } catch (const RunError&) {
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

// True when `path` is a file that holds exactly the lines `written`, in any order.
bool holdsLines(FileSystem& fs, const Text& path, const LineDigest& written) {
  return fs.fileSize(path) && digestLines(fs, path) == written;
}

// After a command that may have changed the list: true when the list holds the lines the run
// wrote. Else the backup goes back when it holds them, and false is returned; when neither
// does, the run ends, never with a short list shown as complete.
bool keepsWrittenLines(FileSystem& fs, const Text& list, const Text& backup,
                       const LineDigest& written) {
  if (holdsLines(fs, list, written)) return true;
  if (!holdsLines(fs, backup, written)) {
    throw RunError(ErrorKind::deviceIoError, Location::checkSortedList,
                   contentCause(list, "after the sort commands",
                                "neither it nor " + backup + " holds the lines the run wrote"));
  }
  restoreBackup(fs, list, backup);
  return false;
}

// From the RENAME until the check after DEL, every end of the run that is not this sort's own
// (a fatal report, memory running out; a signal, through its handler) first puts the backup
// back as the list. The names are armed through the file system; leaving the sort by an
// exception puts the armed backup back, any other way disarms it.
class ArmedBackupEnd {
 public:
  ArmedBackupEnd() = default;
  ArmedBackupEnd(const ArmedBackupEnd&) = delete;
  ArmedBackupEnd& operator=(const ArmedBackupEnd&) = delete;
  ~ArmedBackupEnd() {
    if (std::uncaught_exceptions() > exceptions_) {
      restoreArmedBackup();
    } else {
      disarmBackupRestore();
    }
  }

 private:
  int exceptions_ = std::uncaught_exceptions();
};

// "network 3's", for the words of a skipped sort.
std::string networkWords(std::size_t k) {
  return "network " + decimalText(static_cast<std::int64_t>(k)) + "'s";
}

}  // namespace

std::optional<ErrorCause> clearStaleBackup(FileSystem& fs, std::size_t k,
                                           std::size_t networkCount) {
  const Text backup = listFileName(k, ".BAK");
  if (!fs.hasEntry(backup)) return std::nullopt;
  const EntryFacts facts = fs.describe(backup);
  const std::string skipped = "; " + networkWords(k) + " sort commands are skipped and " +
                              listFileName(k) + " stays unsorted";
  for (std::size_t j = 1; j <= networkCount; ++j) {
    const Text list = listFileName(j);
    const EntryFacts written = fs.describe(list);
    // A link to the list's name that leads nowhere yet is the list once the list exists.
    const bool same =
        (facts.identity && facts.identity == written.identity) ||
        (facts.link && !facts.identity && facts.linkDestination == written.absoluteName);
    if (same) {
      return ErrorCause{backup,  " is the same file as the list ", list, " that this run wrote",
                        skipped, ", and nothing is removed"};
    }
  }
  if (const Failure removed = fs.remove(backup); !removed.ok()) {
    return ErrorCause{"cannot remove the stale backup ", backup, ": ", SystemWords{removed.words()},
                      skipped};
  }
  return std::nullopt;
}

std::optional<ErrorCause> sortNetworkList(CommandRunner& runner, FileSystem& fs, std::size_t k,
                                          const std::vector<LineDigest>& allWritten) {
  if (auto skipped = clearStaleBackup(fs, k, allWritten.size())) return skipped;
  const LineDigest& written = allWritten[k - 1];
  const Text list = listFileName(k);
  const Text backup = listFileName(k, ".BAK");
  const ArmedBackupEnd armedEnd;
  // A stale backup that stayed must never be put back over the fresh list: the restore is
  // armed before the RENAME only when no backup is there.
  const bool stale = fs.fileSize(backup).has_value();
  if (!stale) fs.armBackupRestore(list, backup);
  runCommand(runner, "RENAME " + list + " " + backup);
  // The rename failed: the list stays unsorted.
  if (fs.fileSize(list) || !fs.fileSize(backup)) return std::nullopt;
  if (stale) fs.armBackupRestore(list, backup);
  runCommand(runner, "SORT <" + backup + " >" + list);
  // A sorted list holds exactly the lines written, in any order; a SORT that failed, lost,
  // garbled or duplicated lines is undone. The backup is no measure: the interpreter may have
  // changed it too.
  if (!keepsWrittenLines(fs, list, backup, written)) return std::nullopt;
  // The interpreter took the backup away: nothing to delete.
  if (!fs.fileSize(backup)) return std::nullopt;
  runCommand(runner, "DEL " + backup);
  // An interpreter that deleted or changed the list instead of the backup. The program's own
  // DEL removes the backup by its own name and nothing else: the list stands as it was just
  // found, unless another program changed it meanwhile.
  if (!runner.runsOwnCommands()) (void)keepsWrittenLines(fs, list, backup, written);
  return std::nullopt;
}

bool asksForSorting(const Text& sortFlag) { return sortFlag == "1"; }

void sortNetworkLists(CommandRunner& runner, FileSystem& fs, const Text& sortFlag,
                      const std::vector<LineDigest>& written, const SkippedSortSink& skipped) {
  if (!asksForSorting(sortFlag)) return;
  for (std::size_t k = 1; k <= written.size(); ++k) {
    if (auto why = sortNetworkList(runner, fs, k, written)) skipped({k, *why});
  }
}

}  // namespace kelvanir
