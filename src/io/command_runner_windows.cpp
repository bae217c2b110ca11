// Starting an outside command interpreter on Windows: the command line "COMSPEC /C command",
// with the standard handles, the environment and the current directory of the program, in a
// job object, so that a command that does not end can be ended with every process it started.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>

#include "base/run_error.h"
#include "io/start_rules.h"
#include "io/system_errors_windows.h"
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

// The job of the command running now, null when none runs; a console control handler reads it.
std::atomic<HANDLE> runningJob{nullptr};

// A job whose processes all end when its last handle is closed, so that a command never
// outlives the program, however the program ends.
HANDLE makeJob() {
  const HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
}

// Ends every process of `job` and waits until the system counts none, at most about two
// seconds: a process still writing a list must be gone before the list is checked or put back.
// A system that cannot count them is not waited for.
void endJob(HANDLE job) noexcept {
  ::TerminateJobObject(job, 1);
  for (int round = 0; round < 2000; ++round) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION counts{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &counts,
                                     sizeof(counts), nullptr) ||
        counts.ActiveProcesses == 0) {
      return;
    }
    ::Sleep(1);
  }
}

class WindowsInterpreter final : public CommandRunner {
 public:
  WindowsInterpreter(std::string program, std::chrono::milliseconds timeLimit)
      : program_(std::move(program)), timeLimit_(timeLimit), job_(makeJob()) {}
  ~WindowsInterpreter() override {
    if (job_ != nullptr) ::CloseHandle(job_);
  }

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
    // Started suspended, so that it is in the job before it can start anything itself.
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                          nullptr, nullptr, &startup, &child)) {
      const DWORD error = ::GetLastError();
      throw startFailure(
          program_,
          startRefusal(Failure(commonFailure(error), systemErrorMessage(static_cast<int>(error)))));
    }
    // Without a job (a system that refuses one) the interpreter alone can be ended.
    const bool inJob = job_ != nullptr && ::AssignProcessToJobObject(job_, child.hProcess);
    if (inJob) runningJob.store(job_);
    ::ResumeThread(child.hThread);
    ::CloseHandle(child.hThread);
    const auto limit = static_cast<DWORD>(timeLimit_.count());
    if (::WaitForSingleObject(child.hProcess, limit) == WAIT_TIMEOUT) {
      if (inJob) {
        ::TerminateJobObject(job_, 1);
      } else {
        ::TerminateProcess(child.hProcess, 1);
      }
      ::WaitForSingleObject(child.hProcess, INFINITE);
    }
    // What the interpreter left running (a background child still writing to the list) ends
    // with it.
    if (inJob) endJob(job_);
    runningJob.store(nullptr);
    ::CloseHandle(child.hProcess);
  }

  // A program named with its directory is started from there only: missing, or a directory,
  // it cannot start. A bare name is searched for as the system searches for it, which is left
  // to the start. What a program is, the system tells by its name, not by its first bytes.
  StartOutlook predictStart(FileSystem&) override {
    const std::string path = systemPath(program_);
    const auto factsOf = [](const std::string& program) {
      ProgramFacts facts;
      facts.type = EntryType::regularFile;
      if (program.find_first_of("\\/:") == std::string::npos) return facts;
      const DWORD attributes = ::GetFileAttributesA(program.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        facts.found = Failure(ErrorKind::fileNotFound,
                              systemErrorMessage(static_cast<int>(ERROR_FILE_NOT_FOUND)));
      } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.type = EntryType::directory;
      }
      return facts;
    };
    const std::string_view denied = systemErrorMessage(static_cast<int>(ERROR_ACCESS_DENIED));
    return decideStart(path, factsOf, {denied, denied, denied});
  }

 private:
  std::string program_;
  std::chrono::milliseconds timeLimit_;
  HANDLE job_;
};

}  // namespace

void endRunningCommand() noexcept {
  const HANDLE job = runningJob.load();
  if (job != nullptr) endJob(job);
}

std::unique_ptr<CommandRunner> makeOutsideInterpreter(std::string program,
                                                      std::chrono::milliseconds timeLimit) {
  return std::make_unique<WindowsInterpreter>(std::move(program), timeLimit);
}

}  // namespace kelvanir
