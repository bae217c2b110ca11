// Putting a backup back on POSIX: rename(2) replaces the list's name in one step.
#include <stdio.h>
#include <sys/stat.h>

#include "io/backup_restore_names.h"

namespace kelvanir {

void putBackupBack(const char* list, const char* backup) noexcept {
  struct stat info;
  if (::lstat(backup, &info) == 0) (void)::rename(backup, list);
}

}  // namespace kelvanir
