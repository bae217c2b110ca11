// The real platform objects; each platform's *_posix.cpp or *_windows.cpp defines them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir {

std::unique_ptr<FileSystem> makeSystemFileSystem();

// The system's message for one of its error codes (errno on POSIX, in the C locale's words;
// a GetLastError code on Windows, in fixed English words whatever the installation's language),
// as text that lives as long as the program.
std::string_view systemErrorMessage(int error);

// The system path that a DOS path names. On POSIX a backslash is the directory separator and
// each component is looked up exactly, else without regard to the case of a to z (several
// matches: the upper-cased name, else the first in byte order); a last component that does
// not exist becomes its upper-cased name, as DOS stores names. On Windows the path is the
// system's own.
std::string systemPath(std::string_view dosPath);

// An outside command interpreter: `program` is started with "/C" and the command, inherits
// the environment, the current directory and the console, and is waited for, at most
// `timeLimit` (tests give a shorter one). A command still running then is ended with every
// process it started: on POSIX the interpreter runs in a process group of its own, which is
// sent SIGTERM and, a second later, SIGKILL; on Windows it runs in a job object, which is
// terminated. Such a command fails like any other: the checks of the sort phase keep the list.
// Whatever an interpreter that has ended left running in its process group (a background child)
// is ended too, before the program looks at the files; a process that left the group (by
// setsid) is beyond it.
std::unique_ptr<CommandRunner> makeOutsideInterpreter(
    std::string program, std::chrono::milliseconds timeLimit = kCommandTimeLimit);

}  // namespace kelvanir
