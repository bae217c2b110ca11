// The console control handler on Windows, for Ctrl+C, Ctrl+Break, closing the console window,
// logging off and shutting down: installed by prepareProcess for every run, with or without a
// console of its own, and never removed, as the POSIX signal handlers are.
#pragma once

#include <windows.h>

namespace kelvanir {

// Ends the command that an outside interpreter is running, puts an armed backup back as its
// list (io/backup_restore.h), and gives the console back when the run draws on one (its
// starting attributes, the cursor below the drawing, the key prompt's input modes). Returns
// FALSE, so that the system's default handling then ends the process.
BOOL WINAPI restoreOnControlEvent(DWORD event);

}  // namespace kelvanir
