// A whole run on a fuzzed board, in-process, with the real file system, a silent console and
// the program's own command interpreter, inside a private temporary directory that is the
// current directory. A fatal error report is a normal outcome; a crash, a leak, undefined
// behaviour, a hang, a path outside the run's directory or an error the program did not raise
// itself is a finding.
//
// Input: four header bytes, then parts separated by "\n%%\n":
//   KELVAN.CFG lines 1-2 | KELVAN.CFG from line 7 on | CALLERS.LOG | USERS.DAT | MCONF.DAT |
//   FAREA.DAT | USERS.SUP
// Header byte 0 and 1 choose the four directory settings (lines 3 to 6) from a table of
// subfolders of the run's directory, byte 2 holds switches (local mode, no caller log, host
// files in small letters) and byte 3 adds that many sparse 1280-byte records to FAREA.DAT.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/silent_console.h"
#include "driver/program.h"
#include "fuzz_support.h"
#include "io/system_platform.h"
#include "lists/builtin_interpreter.h"

namespace {

namespace fs = std::filesystem;
using kelvanir::fuzzing::fail;

constexpr std::array<std::string_view, 8> kDirectories = {
    "", "BBS\\", "bbs\\", "BBS/", "Bbs\\Data\\", "pre", "BBS\\pre", ".\\",
};

// Every path the program names must stay inside the current directory.
void checkInside(std::string_view dosPath) {
  const fs::path path(kelvanir::systemPath(dosPath));
  if (path.is_absolute()) fail("an absolute path");
  for (const auto& part : path) {
    if (part == "..") fail("a path that leaves the run's directory");
  }
}

class WatchingFileSystem final : public kelvanir::FileSystem {
 public:
  explicit WatchingFileSystem(kelvanir::FileSystem& real) : real_(real) {}
  kelvanir::IoResult<std::unique_ptr<kelvanir::File>> open(std::string_view path,
                                                           kelvanir::OpenWay way) override {
    checkInside(path);
    return real_.open(path, way);
  }
  std::optional<std::uint64_t> fileSize(std::string_view path) override {
    checkInside(path);
    return real_.fileSize(path);
  }
  kelvanir::Failure rename(std::string_view from, std::string_view to) override {
    checkInside(from);
    checkInside(to);
    return real_.rename(from, to);
  }
  kelvanir::Failure remove(std::string_view path) override {
    checkInside(path);
    return real_.remove(path);
  }
  void protectInput(std::string_view path) override {
    checkInside(path);
    real_.protectInput(path);
  }
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    checkInside(list);
    checkInside(backup);
    real_.armBackupRestore(list, backup);
  }
  void claimOwnName(std::string_view path) override {
    checkInside(path);
    real_.claimOwnName(path);
  }
  kelvanir::EntryFacts describe(std::string_view path) override {
    checkInside(path);
    return real_.describe(path);
  }
  kelvanir::OpenOutlook predictOpen(std::string_view path, kelvanir::OpenWay way) override {
    checkInside(path);
    return real_.predictOpen(path, way);
  }

 private:
  kelvanir::FileSystem& real_;
};

std::vector<std::string_view> splitParts(std::string_view data) {
  constexpr std::string_view kSeparator = "\n%%\n";
  std::vector<std::string_view> parts;
  while (parts.size() < 6) {
    const std::size_t at = data.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(data.substr(0, at));
    data.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(data);
  parts.resize(7);
  return parts;
}

std::string singleLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c != '\r' && c != '\n') line.push_back(c);
  }
  return line;
}

void writeBytes(const std::string& path, std::string_view bytes, std::uint64_t sparseLength = 0) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write a board file");
  if (!bytes.empty() &&
      ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    fail("short write of a board file");
  }
  if (sparseLength > bytes.size() && ::ftruncate(fd, static_cast<off_t>(sparseLength)) != 0) {
    fail("cannot extend a board file");
  }
  ::close(fd);
}

// Where the board keeps a host file: the folder that the directory setting names, and the
// name in capitals or in small letters (the lookup makes a missing name capitals, so the small
// letters are put in afterwards).
std::string hostPath(std::string_view directory, std::string_view name, bool small) {
  std::string path = kelvanir::systemPath(std::string(directory) + std::string(name));
  if (small) {
    const std::size_t slash = path.find_last_of('/');
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < path.size(); ++i) {
      if (path[i] >= 'A' && path[i] <= 'Z') path[i] = static_cast<char>(path[i] + 32);
    }
  }
  return path;
}

const fs::path& runDirectory() {
  static const fs::path directory = [] {
    std::string pattern = (fs::temp_directory_path() / "kelvanir-run-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("no temporary directory");
    return fs::path(pattern);
  }();
  return directory;
}

// The run's directory is the current directory only while one input runs, so that libFuzzer
// finds its corpus and writes its findings where it was started.
class InsideRunDirectory {
 public:
  explicit InsideRunDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~InsideRunDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& directory = runDirectory();
  if (size < 4) return 0;
  const InsideRunDirectory inside(directory);
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  fs::create_directories(directory / "BBS" / "Data");

  const std::string_view userDir = kDirectories[data[0] & 7];
  const std::string_view dataDir = kDirectories[(data[0] >> 3) & 7];
  const std::string_view logDir = kDirectories[data[1] & 7];
  const std::string_view screenDir = kDirectories[(data[1] >> 3) & 7];
  const bool localMode = (data[2] & 1) != 0;
  const bool noCallerLog = (data[2] & 2) != 0;
  const bool small = (data[2] & 4) != 0;
  const std::uint64_t extraFileAreas = data[3];
  const auto parts =
      splitParts(std::string_view(reinterpret_cast<const char*>(data + 4), size - 4));

  const std::size_t firstEnd = parts[0].find('\n');
  const std::string line1 = singleLine(parts[0].substr(0, firstEnd));
  const std::string line2 = firstEnd == std::string_view::npos
                                ? std::string()
                                : singleLine(parts[0].substr(firstEnd + 1));
  std::string configuration = line1 + "\r\n" + line2 + "\r\n";
  for (const std::string_view dir : {userDir, dataDir, logDir, screenDir}) {
    configuration.append(dir);
    configuration += "\r\n";
  }
  configuration.append(parts[1]);
  writeBytes("KELVAN.CFG", configuration);
  if (!noCallerLog) writeBytes(hostPath(logDir, "CALLERS.LOG", small), parts[2]);
  writeBytes(hostPath(userDir, "USERS.DAT", small), parts[3]);
  writeBytes(hostPath(dataDir, "MCONF.DAT", small), parts[4]);
  writeBytes(hostPath(dataDir, "FAREA.DAT", small), parts[5],
             parts[5].size() + 1280 * extraFileAreas);
  writeBytes(hostPath(dataDir, "USERS.SUP", small), parts[6]);

  auto real = kelvanir::makeSystemFileSystem();
  WatchingFileSystem watching(*real);
  // The fatal error report tells the program's own failures from escaped exceptions.
  std::string report;
  kelvanir::SilentConsole console([&report](std::string_view bytes) { report.append(bytes); },
                                  [](std::string_view) {});
  kelvanir::BuiltinInterpreter interpreter(watching, [](std::string_view) {});
  kelvanir::NoRunLock lock;
  kelvanir::Platform platform{watching,    console,
                              interpreter, kelvanir::OutputCharset::other,
                              lock,        [](std::string_view) {}};
  if (kelvanir::runToEnd(platform, localMode ? "/L" : "", kelvanir::RunEnding{}) != 0)
    fail("exit status not 0");
  if (report.find("Unprintable error") != std::string::npos &&
      report.find(":0FF0") != std::string::npos) {
    fail("an exception the program did not raise itself");
  }
  if (report.find(":0F10") != std::string::npos) fail("memory ran out");
  return 0;
}
