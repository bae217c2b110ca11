// Putting a backup back on Windows: MoveFileEx replaces the list's name in one step. Only a file
// is a backup: a directory or a link of that name is none that RENAME made.
#include <windows.h>

#include "io/backup_restore_names.h"

namespace kelvanir {

void putBackupBack(const char* list, const char* backup) noexcept {
  const DWORD attributes = ::GetFileAttributesA(backup);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    (void)::MoveFileExA(backup, list, MOVEFILE_REPLACE_EXISTING);
  }
}

}  // namespace kelvanir
