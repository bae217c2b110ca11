// Running the program under test on POSIX.
#include "support/run_program_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <stdexcept>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir::testing {

std::filesystem::path programPath() { return KELVANIR_BINARY; }

StartedProgram startProgramIn(const std::filesystem::path& directory,
                              const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment,
                              const std::filesystem::path& outPath,
                              const std::filesystem::path& errPath,
                              const std::filesystem::path& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added here, before the program is
  // started in it.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The change of directory comes after the opens, so relative `outPath` and `errPath` are
  // resolved against the test's current directory and not against `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  std::vector<std::string> args = {program.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once `args` is complete, because a vector that grows moves its
  // strings and would leave earlier pointers dangling. The closing null ends the list.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> env = environment;
  // A PATH given by the caller wins over the test's own, and nothing else is inherited.
  if (const char* path = std::getenv("PATH"); path && !env.count("PATH")) env["PATH"] = path;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  // A second loop for the same reason as with `args`: `envText` must have stopped growing before
  // pointers into it are kept.
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn returns the error number itself, with 0 for success. It takes argv[0] as a path
  // and does not search PATH.
  const int failure = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  // Released before the result is looked at, so that the throw below does not skip it.
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start the program");
  return {child, outPath, errPath};
}

ProgramRun finishProgram(const StartedProgram& started, std::chrono::milliseconds deadline) {
  // When the deadline passes, the wait throws before collectRun is reached, so the two output
  // files are then neither read nor removed.
  return collectRun(waitForChild(started.pid, deadline), started.outPath, started.errPath);
}

ProgramRun runProgramIn(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment,
                        const std::filesystem::path& program) {
  // The files lie beside the directory, so they don't appear among its entries: for /tmp/t/board
  // they are /tmp/t/board.stdout and /tmp/t/board.stderr. Runs in the same directory share these
  // names, so they must not overlap.
  const auto outPath = directory.parent_path() / (directory.filename().string() + ".stdout");
  const auto errPath = directory.parent_path() / (directory.filename().string() + ".stderr");
  return finishProgram(
      startProgramIn(directory, arguments, environment, outPath, errPath, program));
}

namespace {

// Forks and runs `program` as runForkedIn does; its standard output and error go to
// `outputPipe` and `errorPipe` (the write ends of pipes) when they are not -1, else to
// `outPath` and `errPath`.
pid_t startForked(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, const std::filesystem::path& program,
                  const std::function<bool()>& prepare, const std::filesystem::path& outPath,
                  const std::filesystem::path& errPath, int outputPipe, int errorPipe) {
  // Everything the child needs is made before the fork: the child only makes system calls.
  std::vector<std::string> args = {program.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A copy, because execve wants pointers to non-const characters and `environment` is const.
  std::vector<std::string> envText = environment;
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out =
        outputPipe >= 0 ? outputPipe : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err =
        errorPipe >= 0 ? errorPipe : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit ends the child without running the exit handlers or flushing the stream buffers it
    // copied from the test. Status 126 means that the setup failed, 127 that execve did.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // This also closes the descriptors just duplicated and, for a piped run, the child's copies of
    // both pipes' ends. It runs after dup2, which still needs them, and before `prepare`, so that
    // a limit set there meets only 0, 1 and 2.
    for (int fd = 3; fd < 4096; ++fd) ::close(fd);
    // `prepare` comes last, so the limits or the user it sets do not affect opening the output
    // files or entering the directory.
    if (::chdir(directory.c_str()) != 0 || !prepare()) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

}  // namespace

ProgramRun runForkedIn(const std::filesystem::path& directory,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment,
                       const std::filesystem::path& program, const std::function<bool()>& prepare,
                       std::chrono::milliseconds deadline) {
  const auto outPath = directory.parent_path() / (directory.filename().string() + ".stdout");
  const auto errPath = directory.parent_path() / (directory.filename().string() + ".stderr");
  // The two -1 values choose the files over pipes.
  const pid_t child =
      startForked(directory, arguments, environment, program, prepare, outPath, errPath, -1, -1);
  return collectRun(waitForChild(child, deadline), outPath, errPath);
}

ProgramRun runForkedToPipeIn(const std::filesystem::path& directory,
                             const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path& program,
                             const std::function<bool()>& prepare,
                             std::chrono::milliseconds deadline) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0) throw std::runtime_error("cannot make a pipe");
  if (::pipe(err) != 0) throw std::runtime_error("cannot make a pipe");
  // The paths can be empty because both pipe ends are given, and the child then opens no output
  // file. The parent closes its own write ends straight after the fork: while it held one, the
  // reads below would never see the end of the data.
  const pid_t child =
      startForked(directory, arguments, environment, program, prepare, {}, {}, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  ProgramRun run;
  // Waiting before reading loses nothing, since a pipe keeps its bytes after the writer has ended.
  run.exitStatus = waitForChild(child, deadline);
  for (const auto& [end, text] :
       {std::pair{out[0], &run.standardOutput}, std::pair{err[0], &run.standardError}}) {
    char block[4096];
    // Each read gives at most 4096 bytes, so 10000 bytes take at least three rounds. A read of 0,
    // the end of the data, stops the loop.
    for (ssize_t n; (n = ::read(end, block, sizeof block)) > 0;) {
      text->append(block, static_cast<std::size_t>(n));
    }
    ::close(end);
  }
  return run;
}

}  // namespace kelvanir::testing
