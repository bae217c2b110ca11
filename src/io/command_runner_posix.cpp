// Starting an outside command interpreter on POSIX: the two arguments "/C" and the command.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "base/run_error.h"
#include "io/system_platform.h"

extern char** environ;

namespace kelvanir {
namespace {

class PosixInterpreter final : public CommandRunner {
 public:
  explicit PosixInterpreter(std::string program) : program_(std::move(program)) {}

  void run(std::string_view command) override {
    std::string programPath = systemPath(program_);
    std::string switchText = "/C";
    std::string commandText(command);
    char* argv[] = {programPath.data(), switchText.data(), commandText.data(), nullptr};
    // The program ignores SIGPIPE for itself; the interpreter gets the default back.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failure =
        ::posix_spawn(&child, programPath.c_str(), nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
      throw RunError(failure == ENOMEM || failure == EAGAIN ? ErrorKind::outOfMemory
                                                            : ErrorKind::illegalFunctionCall,
                     Location::startInterpreter);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  std::string program_;
};

}  // namespace

std::unique_ptr<CommandRunner> makeOutsideInterpreter(std::string program) {
  return std::make_unique<PosixInterpreter>(std::move(program));
}

}  // namespace kelvanir
