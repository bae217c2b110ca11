// Putting a backup back on POSIX: rename(2) replaces the list's name in one step. Only a regular
// file is a backup: a directory or a link of that name is none that RENAME made.
#include <stdio.h>
#include <sys/stat.h>

#include "io/backup_restore_names.h"

namespace kelvanir {

void putBackupBack(const char* list, const char* backup) noexcept {
  struct stat info;
  if (::lstat(backup, &info) == 0 && S_ISREG(info.st_mode)) (void)::rename(backup, list);
}

}  // namespace kelvanir
