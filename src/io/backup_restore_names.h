// The names that restoreArmedBackup puts back, kept in storage of their own, and the one
// system call of each platform that does it.
#pragma once

#include <atomic>

namespace kelvanir {

struct ArmedNames {
  char list[16] = {};
  char backup[16] = {};
  std::atomic<bool> armed{false};
};
static_assert(std::atomic<bool>::is_always_lock_free);

extern ArmedNames armedNames;

// Moves `backup` over `list` when `backup` exists; async-signal-safe.
void putBackupBack(const char* list, const char* backup) noexcept;

}  // namespace kelvanir
