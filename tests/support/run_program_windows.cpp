// Running the program under test on Windows: a child process with its standard streams in
// files, an environment of its own, and the command line quoted as the C runtime splits it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

// The variables a Windows process needs to start and load the system's libraries; the rest
// of the test's own environment stays out, COMSPEC included.
constexpr const char* kKeptVariables[] = {"PATH", "SystemRoot", "SystemDrive", "windir"};

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool nameBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) <
           std::toupper(static_cast<unsigned char>(y));
  });
}

// One argument as the C runtime's command-line splitting gives it back: quoted when it holds
// a blank, a tab or a quotation mark, with backslashes doubled only before a quotation mark.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(backslashes * 2, '\\');
  text.push_back('"');
  return text;
}

// NAME=value strings, each ended with NUL, sorted by name without regard to case, and a
// closing NUL.
std::string environmentBlock(const std::map<std::string, std::string>& environment) {
  std::vector<std::pair<std::string, std::string>> entries(environment.begin(), environment.end());
  for (const char* name : kKeptVariables) {
    const bool given = std::any_of(entries.begin(), entries.end(), [name](const auto& entry) {
      return sameName(entry.first, name);
    });
    if (given) continue;
    char value[32768];
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof(value));
    if (length > 0 && length < sizeof(value))
      entries.emplace_back(name, std::string(value, length));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return nameBefore(a.first, b.first); });
  std::string block;
  for (const auto& [name, value] : entries) {
    block += name + "=" + value;
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

HANDLE openInherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(path.wstring().c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return handle;
}

std::filesystem::path ownDirectory() {
  wchar_t name[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, name, MAX_PATH);
  return std::filesystem::path(std::wstring(name, length)).parent_path();
}

}  // namespace

std::filesystem::path programPath() {
  std::filesystem::path program = KELVANIR_BINARY;
  // A cross build names the program by the build machine's path, without a drive: it lies on
  // the drive of the test program, which is in the same build tree.
  if (!program.has_root_name() && program.has_root_directory()) {
    program = ownDirectory().root_name() / program;
  }
  return program.make_preferred();
}

ProgramRun runProgramIn(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment,
                        const std::filesystem::path& program) {
  // Names of this run's own: Windows deletes a removed file only when its last handle closes,
  // which for the ended child's handles can be after the wait has returned (under Wine), so a
  // later run in the same directory that reused the name could lose its output with it.
  static std::atomic<unsigned> runs{0};
  const std::string stem = directory.filename().string() + "." + std::to_string(++runs);
  const auto outPath = directory.parent_path() / (stem + ".stdout");
  const auto errPath = directory.parent_path() / (stem + ".stderr");

  std::string commandLine = quoted(program.string());
  for (const auto& argument : arguments) commandLine += " " + quoted(argument);
  std::string block = environmentBlock(environment);
  const std::string workingDirectory = directory.string();

  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = openInherited("NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = openInherited(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = openInherited(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION child{};
  // The child gets a console without a window, so that an interpreter it starts opens none.
  const BOOL started =
      ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       block.data(), workingDirectory.c_str(), &startup, &child);
  const DWORD startError = started ? 0 : ::GetLastError();
  ::CloseHandle(startup.hStdInput);
  ::CloseHandle(startup.hStdOutput);
  ::CloseHandle(startup.hStdError);
  if (!started) {
    // What a process that ended during its start wrote on its standard error (under Wine, the
    // loader's own words) says why.
    std::error_code ignored;
    const std::string said =
        std::filesystem::file_size(errPath, ignored) > 0 ? readFile(errPath) : "";
    throw std::runtime_error("cannot start the program: CreateProcess failed with error " +
                             std::to_string(startError) +
                             (said.empty() ? std::string() : "; its standard error: " + said));
  }
  ::CloseHandle(child.hThread);
  if (::WaitForSingleObject(child.hProcess, static_cast<DWORD>(kChildDeadline.count())) !=
      WAIT_OBJECT_0) {
    ::TerminateProcess(child.hProcess, 1);
    ::WaitForSingleObject(child.hProcess, 5'000);
    ::CloseHandle(child.hProcess);
    throw std::runtime_error("the program was still running after " +
                             std::to_string(kChildDeadline.count()) + " ms and was killed");
  }
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hProcess);

  return collectRun(static_cast<int>(status), outPath, errPath);
}

}  // namespace kelvanir::testing
