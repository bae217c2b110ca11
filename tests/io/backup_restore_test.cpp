// Putting an armed backup back, as every end of a run between a list's RENAME and the check
// after its DEL does.
#include "io/backup_restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::writeFile;

TEST(BackupRestoreTest, TheArmedBackupReplacesTheList) {
  const struct {
    const char* name;
    std::function<void()> prepare;  // in a directory that holds 1.BAK "backup" and 1.DAT "sorted"
    bool armed;
    const char* listAfter;  // nullptr: no 1.DAT
    bool backupAfter;
  } rows[] = {
      {"armed: the backup replaces what SORT wrote", [] {}, true, "backup", false},
      {"armed, no list: the backup is the list", [] { std::filesystem::remove("1.DAT"); }, true,
       "backup", false},
      {"armed, no backup: the list stays", [] { std::filesystem::remove("1.BAK"); }, true, "sorted",
       false},
      {"not armed: nothing moves", [] {}, false, "sorted", true},
      {"armed, the backup a directory: nothing moves",
       [] {
         std::filesystem::remove("1.BAK");
         std::filesystem::create_directory("1.BAK");
       },
       true, "sorted", true},
#ifndef _WIN32
      // A link is no backup that RENAME made: what it leads to is some other file.
      {"armed, the backup a symbolic link to a file: nothing moves",
       [] {
         std::filesystem::remove("1.BAK");
         writeFile("OTHER", "other");
         std::filesystem::create_symlink("OTHER", "1.BAK");
       },
       true, "sorted", true},
#endif
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    writeFile("1.BAK", "backup");
    writeFile("1.DAT", "sorted");
    row.prepare();
    armBackupRestore("1.DAT", "1.BAK");
    if (!row.armed) disarmBackupRestore();
    restoreArmedBackup();
    if (row.listAfter == nullptr) {
      EXPECT_FALSE(fileExists("1.DAT"));
    } else {
      EXPECT_EQ(readFile("1.DAT"), row.listAfter);
    }
    EXPECT_EQ(std::filesystem::exists("1.BAK"), row.backupAfter);
    // Restoring disarms: a second end puts nothing back.
    if (std::filesystem::is_directory("1.BAK")) continue;
    writeFile("1.BAK", "another");
    restoreArmedBackup();
    EXPECT_EQ(readFile("1.BAK"), "another");
  }
}

}  // namespace
}  // namespace kelvanir
