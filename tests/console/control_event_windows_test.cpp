// The console control handler on Windows: what each control event puts back before the
// process ends, called as the system calls it.
#include "console/control_event_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "console/terminal.h"
#include "io/backup_restore.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::writeFile;

// Between a list's RENAME and the check after its DEL, every control event puts the backup
// back as the list, replacing what SORT wrote, and lets the default handling end the process.
TEST(ControlEventTest, EachEventPutsTheArmedBackupBack) {
  const struct {
    const char* name;
    DWORD event;
  } rows[] = {
      {"Ctrl+C", CTRL_C_EVENT},
      {"Ctrl+Break", CTRL_BREAK_EVENT},
      {"the window closed", CTRL_CLOSE_EVENT},
      {"logging off", CTRL_LOGOFF_EVENT},
      {"shutting down", CTRL_SHUTDOWN_EVENT},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    writeFile("1.BAK", "Chatter\r\nGeneral\r\n");
    writeFile("1.DAT", "Chat");  // what a SORT had written when the event came
    armBackupRestore("1.DAT", "1.BAK");
    EXPECT_EQ(restoreOnControlEvent(row.event), FALSE);
    EXPECT_EQ(readFile("1.DAT"), "Chatter\r\nGeneral\r\n");
    EXPECT_FALSE(fileExists("1.BAK"));
    // Put back once: a second event moves nothing.
    writeFile("1.BAK", "another file\r\n");
    EXPECT_EQ(restoreOnControlEvent(row.event), FALSE);
    EXPECT_EQ(readFile("1.DAT"), "Chatter\r\nGeneral\r\n");
    EXPECT_EQ(readFile("1.BAK"), "another file\r\n");
  }
}

// Outside the sort commands nothing is armed: an event changes no file.
TEST(ControlEventTest, NothingArmedNothingMoves) {
  testing::TempDir dir;
  writeFile("1.BAK", "an old backup\r\n");
  writeFile("1.DAT", "the list\r\n");
  disarmBackupRestore();
  EXPECT_EQ(restoreOnControlEvent(CTRL_C_EVENT), FALSE);
  EXPECT_EQ(readFile("1.DAT"), "the list\r\n");
  EXPECT_EQ(readFile("1.BAK"), "an old backup\r\n");
}

// Stands in for the default handling, which would end this test: it takes every event that
// the handler passes on.
BOOL WINAPI keepTheTestRunning(DWORD) { return TRUE; }

// The handler is installed by the process's set-up, with no console object made at all (a run
// whose output is redirected gets the silent console): the system's own delivery of an event,
// its control routine started on a thread of its own, reaches it and the list is put back.
TEST(ControlEventTest, TheSetUpInstallsItForARunWithoutAConsole) {
  testing::TempDir dir;
  writeFile("1.BAK", "Chatter\r\nGeneral\r\n");
  writeFile("1.DAT", "");  // SORT's output redirection has emptied it
  // Handlers are called from the last one installed: this one is called after the run's.
  ASSERT_TRUE(::SetConsoleCtrlHandler(keepTheTestRunning, TRUE));
  prepareProcess();
  armBackupRestore("1.DAT", "1.BAK");
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "CtrlRoutine")));
  ASSERT_NE(routine, nullptr);
  const HANDLE thread =
      ::CreateThread(nullptr, 0, routine, reinterpret_cast<LPVOID>(CTRL_BREAK_EVENT), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(::WaitForSingleObject(thread, 30'000), WAIT_OBJECT_0);
  ::CloseHandle(thread);
  ::SetConsoleCtrlHandler(restoreOnControlEvent, FALSE);
  ::SetConsoleCtrlHandler(keepTheTestRunning, FALSE);
  EXPECT_EQ(readFile("1.DAT"), "Chatter\r\nGeneral\r\n");
  EXPECT_FALSE(fileExists("1.BAK"));
}

}  // namespace
}  // namespace kelvanir
