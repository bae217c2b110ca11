// Running the program from a forked child on POSIX, for the tests that set the child up in
// ways that spawning cannot (resource limits, another user).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace kelvanir::testing {

// A run of the program that was started and is not waited for yet.
struct StartedProgram {
  pid_t pid = -1;
  std::filesystem::path outPath;  // its standard output
  std::filesystem::path errPath;  // its standard error
};

// Starts `program` as runProgramIn does, with standard output and error in `outPath` and
// `errPath`, and returns at once, so that several runs can go on together.
StartedProgram startProgramIn(const std::filesystem::path& directory,
                              const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment,
                              const std::filesystem::path& outPath,
                              const std::filesystem::path& errPath,
                              const std::filesystem::path& program = programPath());

// Waits for a started run (killing it at `deadline`, which throws) and collects what it wrote.
ProgramRun finishProgram(const StartedProgram& started,
                         std::chrono::milliseconds deadline = kChildDeadline);

// Runs `program` with `arguments` in `directory` as runProgramIn does (standard input from
// /dev/null, standard output and error in files beside the directory), from a child that
// keeps no descriptor of the test beyond 0, 1 and 2, so that a limit of open files counts the
// program's own files only. The child's environment is exactly `environment` ("NAME=value").
// `prepare` runs in the child just before the program starts; it makes system calls only and
// returns false when one fails, which ends the child with status 126. A child still running at
// `deadline` is killed and the run throws.
ProgramRun runForkedIn(const std::filesystem::path& directory,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment,
                       const std::filesystem::path& program, const std::function<bool()>& prepare,
                       std::chrono::milliseconds deadline = kChildDeadline);

// As runForkedIn, with standard output and error on pipes instead of files, read once the
// child has ended: for a child whose limit on file size must not cut what it writes there.
// What it writes to each must fit in a pipe (64 KiB on Linux): a child that writes more
// waits for a reader until `deadline`, and the run throws.
ProgramRun runForkedToPipeIn(const std::filesystem::path& directory,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path& program,
                             const std::function<bool()>& prepare,
                             std::chrono::milliseconds deadline = kChildDeadline);

}  // namespace kelvanir::testing
