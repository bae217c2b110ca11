// Putting a network's list back from its backup however the run ends. From the RENAME of a
// list until the check after its DEL, the list may exist only as its backup k.BAK, or as a
// SORT's output that is not yet known to be whole; a fatal report, memory running out or a
// signal that ends the program must first put the backup back. The names are armed before the
// commands start, so that a signal handler (a console control handler on Windows) can do it
// with one system call and nothing allocated. This is the one file operation outside the
// FileSystem interface: a handler can call nothing that allocates or takes a lock.
#pragma once

#include <string_view>

namespace kelvanir {

// From now on, every end of the run through restoreArmedBackup puts `backup` back as `list`.
// Both are the program's own names in the working directory (k.DAT, k.BAK), taken exactly.
// Names longer than a list's are not armed.
void armBackupRestore(std::string_view list, std::string_view backup) noexcept;

// The list is whole again (or never left its name): nothing is put back.
void disarmBackupRestore() noexcept;

// When armed: puts the backup back as the list, replacing whatever the list's name holds now,
// if the backup is still there as a file (not a directory, not a link), and disarms. Safe in a
// signal handler: lstat(2) and rename(2) on names kept ready (MoveFileEx on Windows); never throws,
// never allocates.
void restoreArmedBackup() noexcept;

}  // namespace kelvanir
