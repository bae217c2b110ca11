// The Windows file system: DOS paths are the system's own, and every file is shared with the
// other programs of the board (another node's BBS keeps its host files open).
#include <windows.h>

#include <optional>

#include "io/backup_restore.h"
#include "io/entry_facts_windows.h"
#include "io/file_windows.h"
#include "io/protected_files.h"
#include "io/system_errors_windows.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The adapter's own refusals.
constexpr std::string_view kNotOnDisk = "not a file on a disk";
constexpr std::string_view kIsDirectory = "a directory";

class WindowsFileSystem final : public FileSystem {
 public:
  IoResult<std::unique_ptr<File>> open(std::string_view dosPath, OpenWay way) override {
    const std::string path = systemPath(dosPath);
    // The text files are the program's own list files and display screen (and the
    // configuration and caller log it only reads), which other programs may also remove or
    // rename while they are open; the record files are the host BBS's own.
    const DWORD sharing =
        FILE_SHARE_READ | FILE_SHARE_WRITE |
        (way == OpenWay::recordFile || way == OpenWay::inspect ? 0 : FILE_SHARE_DELETE);
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD firstError = ERROR_SUCCESS;
    const auto attempt = [&](DWORD access, DWORD disposition) {
      if (handle != INVALID_HANDLE_VALUE) return;
      handle = ::CreateFileA(path.c_str(), access, sharing, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE && firstError == ERROR_SUCCESS) {
        firstError = ::GetLastError();
      }
    };
    switch (way) {
      case OpenWay::textInput:
        attempt(GENERIC_READ, OPEN_EXISTING);
        break;
      case OpenWay::textOutput:
        return openOutput(dosPath, path, sharing);
      case OpenWay::recordFile:
        // An existing file first, with the widest access granted; a missing one is created,
        // but never through a link whose target is missing.
        for (int round = 0; round < 2 && handle == INVALID_HANDLE_VALUE; ++round) {
          firstError = ERROR_SUCCESS;
          attempt(GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
          attempt(GENERIC_WRITE, OPEN_EXISTING);
          attempt(GENERIC_READ, OPEN_EXISTING);
          if (handle != INVALID_HANDLE_VALUE ||
              (firstError != ERROR_FILE_NOT_FOUND && firstError != ERROR_PATH_NOT_FOUND)) {
            break;
          }
          if (isLinkToNothing(path)) {
            return {nullptr, Failure(ErrorKind::pathFileAccessError, kLinkToNothing)};
          }
          if (firstError == ERROR_PATH_NOT_FOUND) break;
          handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
          if (handle != INVALID_HANDLE_VALUE) break;
          firstError = ::GetLastError();
          // A file or a link made meanwhile by someone else: one more round tells.
          if (firstError != ERROR_FILE_EXISTS && firstError != ERROR_ALREADY_EXISTS) break;
        }
        break;
      case OpenWay::inspect:
        attempt(GENERIC_READ, OPEN_EXISTING);
        break;
    }
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, openFailure(firstError, way)};
    // Every input must be a file on a disk: a device (NUL, CON) or a pipe may never end, and a
    // record file is read at byte offsets, which only a file on a disk has.
    const bool directory = isDirectoryHandle(handle);
    if (directory || ::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return {nullptr,
              Failure(ErrorKind::pathFileAccessError, directory ? kIsDirectory : kNotOnDisk)};
    }
    return {std::make_unique<WindowsFile>(handle), ErrorKind::none};
  }

  std::optional<std::uint64_t> fileSize(std::string_view dosPath) override {
    const std::string path = systemPath(dosPath);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }

  Failure rename(std::string_view from, std::string_view to) override {
    const std::string source = systemPath(from);
    const std::string target = systemPath(to);
    if (::GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND ? systemFailure(ErrorKind::fileNotFound, error)
                                           : stepFailure(error, FileStep::rename);
    }
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the rename fail, as RENAME
    // does.
    if (!::MoveFileExA(source.c_str(), target.c_str(), 0)) {
      return stepFailure(::GetLastError(), FileStep::rename);
    }
    return ErrorKind::none;
  }

  Failure remove(std::string_view dosPath) override {
    const std::string path = systemPath(dosPath);
    if (!::DeleteFileA(path.c_str())) return stepFailure(::GetLastError(), FileStep::remove);
    return ErrorKind::none;
  }

  void protectInput(std::string_view dosPath) override { protected_.addInput(dosPath); }
  // Windows compares names without regard to case: 1.dat and 1.DAT are one file.
  void claimOwnName(std::string_view) override {}
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    kelvanir::armBackupRestore(list, backup);
  }

  EntryFacts describe(std::string_view dosPath) override {
    return describeEntry(systemPath(dosPath));
  }

  OpenOutlook predictOpen(std::string_view dosPath, OpenWay way) override {
    return predictOpenAt(systemPath(dosPath), way);
  }

 private:
  // Opens an output without emptying it, checks it while it is open, and only then empties
  // it. Creating it never goes through a symbolic link (CREATE_NEW fails on the link itself),
  // so a link to nothing fails both ways and is refused.
  IoResult<std::unique_ptr<File>> openOutput(std::string_view dosPath, const std::string& path,
                                             DWORD sharing) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (int round = 0; round < 2 && handle == INVALID_HANDLE_VALUE; ++round) {
      handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) break;
      error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) break;
      handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) break;
      error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
      error = ERROR_SUCCESS;  // a link to nothing, or a file made meanwhile: one more round
    }
    if (handle == INVALID_HANDLE_VALUE) {
      if (error == ERROR_SUCCESS) {
        return {nullptr, Failure(ErrorKind::pathFileAccessError, kLinkToNothing)};
      }
      return {nullptr, openFailure(error, OpenWay::textOutput)};
    }
    auto file = std::make_unique<WindowsFile>(handle);
    if (isDirectoryHandle(handle)) {
      return {nullptr, Failure(ErrorKind::pathFileAccessError, kIsDirectory)};
    }
    const auto identity = identityOf(handle);
    const auto identify = [](std::string_view dosInput) {
      return identityOfPath(systemPath(dosInput));
    };
    const bool onDisk = ::GetFileType(handle) == FILE_TYPE_DISK;
    // Whether this open made the file is not kept: comparing a new file with the earlier
    // outputs as well is never wrong.
    const bool created = false;
    if (identity && protected_.refuses(dosPath, *identity, identify, created)) {
      return {nullptr, Failure(ErrorKind::pathFileAccessError, kSameAsInput)};
    }
    if (onDisk && !::SetEndOfFile(handle)) {
      const DWORD failed = ::GetLastError();
      return {nullptr, systemFailure(commonFailure(failed), failed)};
    }
    return {std::move(file), ErrorKind::none};
  }

  ProtectedFiles protected_;
};

}  // namespace

std::string systemPath(std::string_view dosPath) { return std::string(dosPath); }

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace kelvanir
