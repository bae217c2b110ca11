// Starting an outside command interpreter on Windows: the command line "COMSPEC /C command",
// with the standard handles, the environment and the current directory of the program.
#include <windows.h>

#include <string>

#include "base/run_error.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The program's name as the first word of a command line: quoted when it holds a blank, so
// that "C:\Program Files\..." is not split.
std::string programWord(const std::string& program) {
  if (program.find_first_of(" \t") == std::string::npos) return program;
  return "\"" + program + "\"";
}

// Lets the child use the program's standard handles; a console handle or a redirected file
// is inherited only when marked so.
void makeInheritable(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
}

class WindowsInterpreter final : public CommandRunner {
 public:
  explicit WindowsInterpreter(std::string program) : program_(std::move(program)) {}

  void run(std::string_view command) override {
    std::string commandLine = programWord(systemPath(program_)) + " /C " + std::string(command);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    makeInheritable(startup.hStdInput);
    makeInheritable(startup.hStdOutput);
    makeInheritable(startup.hStdError);
    PROCESS_INFORMATION child{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &child)) {
      const DWORD error = ::GetLastError();
      throw RunError(error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY
                         ? ErrorKind::outOfMemory
                         : ErrorKind::illegalFunctionCall,
                     Location::startInterpreter);
    }
    ::CloseHandle(child.hThread);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hProcess);
  }

 private:
  std::string program_;
};

}  // namespace

std::unique_ptr<CommandRunner> makeOutsideInterpreter(std::string program) {
  return std::make_unique<WindowsInterpreter>(std::move(program));
}

}  // namespace kelvanir
