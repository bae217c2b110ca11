// Runs the built program as a child process in a directory, with its standard output captured
// to a file (so the console is silent), and returns the exit status and the bytes written.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvanir::testing {

// How long a child process of a test may run before it is killed and its test fails: every run
// of the program takes well under a second, and the Windows suite gives each test 60 seconds.
constexpr std::chrono::milliseconds kChildDeadline{30'000};

struct ProgramRun {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
};

// The path of the program under test.
std::filesystem::path programPath();

// `environment` replaces the child's environment: PATH is kept, COMSPEC is absent unless
// given here. `program` is the program under test unless another build of it is given.
ProgramRun runProgramIn(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment = {},
                        const std::filesystem::path& program = programPath());

// The run of a child that has ended with `exitStatus`: its standard output and error are read
// from the files it wrote, which are then removed.
ProgramRun collectRun(int exitStatus, const std::filesystem::path& outPath,
                      const std::filesystem::path& errPath);

}  // namespace kelvanir::testing
