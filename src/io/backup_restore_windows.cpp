// Putting a backup back on Windows: MoveFileEx replaces the list's name in one step.
#include <windows.h>

#include "io/backup_restore_names.h"

namespace kelvanir {

void putBackupBack(const char* list, const char* backup) noexcept {
  if (::GetFileAttributesA(backup) != INVALID_FILE_ATTRIBUTES) {
    (void)::MoveFileExA(backup, list, MOVEFILE_REPLACE_EXISTING);
  }
}

}  // namespace kelvanir
