// The Windows file system: DOS paths are the system's own, every file is shared with the other
// programs of the board (another node's BBS keeps its host files open), and the system's error
// codes are mapped to the failure kinds of the fatal error report.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "io/backup_restore.h"
#include "io/protected_files.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The largest piece handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

ErrorKind commonFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return ErrorKind::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return ErrorKind::pathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return ErrorKind::pathFileAccessError;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DRIVE_LOCKED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return ErrorKind::permissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return ErrorKind::diskFull;
    case ERROR_CANNOT_MAKE:
      return ErrorKind::tooManyFiles;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ErrorKind::badFileName;
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return ErrorKind::diskNotReady;
    case ERROR_WRONG_DISK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return ErrorKind::diskMediaError;
    case ERROR_WRITE_FAULT:
      return ErrorKind::deviceFault;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_BAD_COMMAND:
    case ERROR_BAD_LENGTH:
      return ErrorKind::deviceIoError;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ErrorKind::outOfMemory;
    default:
      return ErrorKind::unprintable;
  }
}

// `kind`, with the system's message for `error`.
Failure systemFailure(ErrorKind kind, DWORD error) {
  return {kind, systemErrorMessage(static_cast<int>(error))};
}

// A step's failure for `error`, with its kind from the table of steps.
Failure stepFailure(DWORD error, FileStep step) {
  return systemFailure(stepFailureKind(commonFailure(error), step), error);
}

// The adapter's own refusals.
constexpr std::string_view kNotOnDisk = "not a file on a disk";
constexpr std::string_view kIsDirectory = "a directory";

ErrorKind openFailureKindOf(DWORD error, OpenWay way) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return openFailureKind(OpenFailure::missingFile, way);
    case ERROR_TOO_MANY_OPEN_FILES:
      return openFailureKind(OpenFailure::tooManyOpenFiles, way);
    default:
      return openFailureKind(commonFailure(error), way);
  }
}

Failure openFailure(DWORD error, OpenWay way) {
  return systemFailure(openFailureKindOf(error, way), error);
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Reads and writes name their offsets, so that reading a record file never moves where the
// next write goes.
class WindowsFile final : public File {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  // Nothing can report a failure here; a file with bytes to keep is closed through close().
  ~WindowsFile() override { (void)close(); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return {0, systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE)};
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const DWORD want = static_cast<DWORD>(std::min(out.size() - done, kMaxPiece));
      OVERLAPPED position = at(offset + done);
      DWORD got = 0;
      if (!::ReadFile(handle_, out.data() + done, want, &got, &position)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        return {done, stepFailure(error, FileStep::read)};
      }
      if (got == 0) break;
      done += got;
    }
    return {done, ErrorKind::none};
  }

  Failure write(std::span<const std::uint8_t> bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kMaxPiece));
      OVERLAPPED position = at(writeOffset_);
      DWORD put = 0;
      if (!::WriteFile(handle_, bytes.data() + done, want, &put, &position)) {
        return stepFailure(::GetLastError(), FileStep::write);
      }
      if (put == 0) return systemFailure(ErrorKind::diskFull, ERROR_DISK_FULL);
      done += put;
      writeOffset_ += put;
    }
    return ErrorKind::none;
  }

  IoResult<std::uint64_t> length() override {
    LARGE_INTEGER size{};
    if (handle_ == INVALID_HANDLE_VALUE) {
      return {0, systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE)};
    }
    if (!::GetFileSizeEx(handle_, &size))
      return {0, stepFailure(::GetLastError(), FileStep::length)};
    return {static_cast<std::uint64_t>(size.QuadPart), ErrorKind::none};
  }

  Failure close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return ErrorKind::none;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) return stepFailure(::GetLastError(), FileStep::close);
    return ErrorKind::none;
  }

 private:
  HANDLE handle_;
  std::uint64_t writeOffset_ = 0;
};

bool isDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file `path` names, links followed, without any access to its data.
std::optional<FileIdentity> identityOfPath(const std::string& path) {
  const HANDLE handle =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = identityOf(handle);
  ::CloseHandle(handle);
  return identity;
}

// A name that the system reports as a link (a reparse point) whose target does not exist:
// creating through it would create the target, which may be any path of the system.
bool isLinkToNothing(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  const HANDLE handle =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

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
    EntryFacts facts;
    facts.systemName = systemPath(dosPath);
    facts.absoluteName = facts.systemName;
    char full[MAX_PATH * 2];
    const DWORD length = ::GetFullPathNameA(
        facts.systemName.empty() ? "." : facts.systemName.c_str(), sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full) facts.absoluteName.assign(full, length);
    const std::size_t slash = facts.systemName.find_last_of("\\/:");
    const std::string parent =
        slash == std::string::npos ? std::string(".") : facts.systemName.substr(0, slash + 1);
    const DWORD parentAttributes = ::GetFileAttributesA(parent.c_str());
    if (parentAttributes != INVALID_FILE_ATTRIBUTES) {
      const bool folder = (parentAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      facts.directoryType = folder ? EntryType::directory : EntryType::regularFile;
      facts.directoryWritable = folder;
    }
    facts.link = isLinkToNothing(facts.systemName);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExA(facts.systemName.empty() ? "." : facts.systemName.c_str(),
                                GetFileExInfoStandard, &info)) {
      return facts;
    }
    facts.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The last component as the directory stores it (Windows matches names without regard to
    // case, so the path as written may differ from the name on disk).
    WIN32_FIND_DATAA found{};
    const bool pattern = facts.systemName.find_first_of("*?") != std::string::npos;
    const HANDLE search =
        pattern ? INVALID_HANDLE_VALUE : ::FindFirstFileA(facts.systemName.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      ::FindClose(search);
      const std::string name = found.cFileName;
      if (!name.empty() && name != "." && name != "..") {
        facts.systemName =
            (slash == std::string::npos ? std::string() : facts.systemName.substr(0, slash + 1)) +
            name;
      }
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      facts.type = EntryType::directory;
    } else {
      facts.type = EntryType::regularFile;
      facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    facts.identity = identityOfPath(facts.systemName);
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.mode = readOnly ? 0444 : 0666;
    facts.readable = true;
    facts.writable = !readOnly;
    return facts;
  }

  // Follows open(): what its CreateFile calls would meet, found from the attributes.
  OpenOutlook predictOpen(std::string_view dosPath, OpenWay way) override {
    const std::string path = systemPath(dosPath);
    OpenOutlook outlook;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      const bool reading = way == OpenWay::textInput || way == OpenWay::inspect;
      if (error == ERROR_FILE_NOT_FOUND && !reading) {
        outlook.granted = Access::readWrite;
        return outlook;
      }
      outlook.failure = openFailure(error, way);
      return outlook;
    }
    if (isLinkToNothing(path)) {
      if (way == OpenWay::textInput || way == OpenWay::inspect) {
        outlook.failure = openFailure(ERROR_FILE_NOT_FOUND, way);
      } else {
        outlook.failure = Failure(ErrorKind::pathFileAccessError, kLinkToNothing);
      }
      return outlook;
    }
    // CreateFile opens no directory without FILE_FLAG_BACKUP_SEMANTICS, whatever the access.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      outlook.failure = openFailure(ERROR_ACCESS_DENIED, way);
      return outlook;
    }
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (way == OpenWay::textOutput && readOnly) {
      outlook.failure = openFailure(ERROR_ACCESS_DENIED, way);
      return outlook;
    }
    if (way == OpenWay::recordFile)
      outlook.granted = readOnly ? Access::readOnly : Access::readWrite;
    return outlook;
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

// Fixed English words, the same whatever the language of the installation.
std::string_view systemErrorMessage(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file (too many open files)";
    case ERROR_ACCESS_DENIED:
      return "Access is denied";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Not enough memory resources are available";
    case ERROR_INVALID_DRIVE:
      return "The system cannot find the drive specified";
    case ERROR_NOT_SAME_DEVICE:
      return "The system cannot move the file to a different disk drive";
    case ERROR_WRITE_PROTECT:
      return "The media is write protected";
    case ERROR_BAD_UNIT:
      return "The system cannot find the device specified";
    case ERROR_NOT_READY:
      return "The device is not ready";
    case ERROR_BAD_COMMAND:
      return "The device does not recognize the command";
    case ERROR_CRC:
      return "Data error (cyclic redundancy check)";
    case ERROR_BAD_LENGTH:
      return "The program issued a command but the command length is incorrect";
    case ERROR_SEEK:
      return "The drive cannot locate a specific area or track on the disk";
    case ERROR_NOT_DOS_DISK:
      return "The specified disk or diskette cannot be accessed";
    case ERROR_SECTOR_NOT_FOUND:
      return "The drive cannot find the sector requested";
    case ERROR_WRITE_FAULT:
      return "The system cannot write to the specified device";
    case ERROR_READ_FAULT:
      return "The system cannot read from the specified device";
    case ERROR_GEN_FAILURE:
      return "A device attached to the system is not functioning";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process";
    case ERROR_LOCK_VIOLATION:
      return "The process cannot access the file because another process has locked a portion "
             "of the file";
    case ERROR_WRONG_DISK:
      return "The wrong diskette is in the drive";
    case ERROR_HANDLE_EOF:
      return "Reached the end of the file";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "There is not enough space on the disk";
    case ERROR_BAD_NETPATH:
      return "The network path was not found";
    case ERROR_NETWORK_ACCESS_DENIED:
      return "Network access is denied";
    case ERROR_BAD_NET_NAME:
      return "The network name cannot be found";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists";
    case ERROR_CANNOT_MAKE:
      return "The directory or file cannot be created";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect";
    case ERROR_BAD_PATHNAME:
      return "The specified path is invalid";
    case ERROR_FILENAME_EXCED_RANGE:
      return "The filename or extension is too long";
    case ERROR_DIRECTORY:
      return "The directory name is invalid";
    case ERROR_DRIVE_LOCKED:
      return "The disk is in use or locked by another process";
    case ERROR_FILE_TOO_LARGE:
      return "The file size exceeds the limit allowed and cannot be saved";
    case ERROR_DEV_NOT_EXIST:
      return "The specified network resource or device is no longer available";
    case ERROR_IO_DEVICE:
      return "The request could not be performed because of an I/O device error";
    case ERROR_UNRECOGNIZED_MEDIA:
      return "The disk media is not recognized. It may not be formatted";
    case ERROR_INVALID_ACCESS:
      return "The access code is invalid";
    default:
      return "An error the program has no words for";
  }
}

std::string systemPath(std::string_view dosPath) { return std::string(dosPath); }

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace kelvanir
