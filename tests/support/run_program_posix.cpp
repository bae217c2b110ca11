// Running the program under test on POSIX.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <stdexcept>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir::testing {

std::filesystem::path programPath() { return KELVANIR_BINARY; }

ProgramRun runProgramIn(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment,
                        const std::filesystem::path& program) {
  const auto outPath = directory.parent_path() / (directory.filename().string() + ".stdout");
  const auto errPath = directory.parent_path() / (directory.filename().string() + ".stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  std::vector<std::string> args = {program.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> env = environment;
  if (const char* path = std::getenv("PATH"); path && !env.count("PATH")) env["PATH"] = path;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  const int failure = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start the program");
  return collectRun(waitForChild(child), outPath, errPath);
}

}  // namespace kelvanir::testing
