// The armed names, shared by the POSIX and Windows ways of putting a backup back.
#include "io/backup_restore.h"

#include <algorithm>

#include "io/backup_restore_names.h"

namespace kelvanir {

ArmedNames armedNames;

void armBackupRestore(std::string_view list, std::string_view backup) noexcept {
  // Disarmed while the names change, so a signal handler arriving meanwhile restores nothing;
  // names refused below leave it disarmed.
  armedNames.armed.store(false, std::memory_order_release);
  // One byte stays for the closing zero: 15 characters fit the 16-byte arrays, 16 do not.
  if (list.size() >= sizeof armedNames.list || backup.size() >= sizeof armedNames.backup) return;
  std::fill(std::begin(armedNames.list), std::end(armedNames.list), '\0');
  std::fill(std::begin(armedNames.backup), std::end(armedNames.backup), '\0');
  std::copy(list.begin(), list.end(), armedNames.list);
  std::copy(backup.begin(), backup.end(), armedNames.backup);
  armedNames.armed.store(true, std::memory_order_release);
}

void disarmBackupRestore() noexcept { armedNames.armed.store(false, std::memory_order_release); }

void restoreArmedBackup() noexcept {
  // The exchange clears the flag as it reads it, so a second call moves nothing.
  if (!armedNames.armed.exchange(false, std::memory_order_acq_rel)) return;
  putBackupBack(armedNames.list, armedNames.backup);
}

}  // namespace kelvanir
