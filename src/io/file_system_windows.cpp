// The Windows file system: DOS paths are the system's own, and every file is shared with the
// other programs of the board (another node's BBS keeps its host files open).
#include <windows.h>

#include <optional>

#include "io/backup_restore.h"
#include "io/entry_facts_windows.h"
#include "io/file_windows.h"
#include "io/name_rules.h"
#include "io/protected_files.h"
#include "io/system_errors_windows.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The type of the file `handle` holds, as the rule of opening tells them apart.
EntryType typeOfHandle(HANDLE handle) {
  if (isDirectoryHandle(handle)) return EntryType::directory;
  return ::GetFileType(handle) == FILE_TYPE_DISK ? EntryType::regularFile : EntryType::device;
}

OpenFacts factsWithWords() {
  OpenFacts facts;
  facts.words = refusalWords();
  return facts;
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
    if (way == OpenWay::textOutput) return openOutput(dosPath, path, sharing);
    OpenFacts facts = factsWithWords();
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD firstError = ERROR_SUCCESS;
    const auto attempt = [&](DWORD access, DWORD disposition, SystemAnswer& answer) {
      if (handle != INVALID_HANDLE_VALUE) return;
      handle = ::CreateFileA(path.c_str(), access, sharing, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      const DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
      answer = openAnswer(error);
      if (firstError == ERROR_SUCCESS) firstError = error;
    };
    if (way == OpenWay::recordFile) {
      // An existing file first, with the widest access granted; a missing one is created,
      // but never through a link whose target is missing.
      for (int round = 0; round < 2 && handle == INVALID_HANDLE_VALUE; ++round) {
        facts = factsWithWords();
        firstError = ERROR_SUCCESS;
        attempt(GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, facts.readWrite);
        attempt(GENERIC_WRITE, OPEN_EXISTING, facts.write);
        attempt(GENERIC_READ, OPEN_EXISTING, facts.read);
        if (handle != INVALID_HANDLE_VALUE ||
            (firstError != ERROR_FILE_NOT_FOUND && firstError != ERROR_PATH_NOT_FOUND)) {
          break;
        }
        facts.linkToNothing = isLinkToNothing(path);
        if (facts.linkToNothing || firstError == ERROR_PATH_NOT_FOUND) break;
        handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        facts.create = openAnswer(error);
        // A file or a link made meanwhile by someone else: one more round tells.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
      }
    } else {
      attempt(GENERIC_READ, OPEN_EXISTING, facts.read);
    }
    // Every input must be a file on a disk: a device (NUL, CON) or a pipe may never end, and a
    // record file is read at byte offsets, which only a file on a disk has.
    if (handle != INVALID_HANDLE_VALUE) facts.type = typeOfHandle(handle);
    Failure failure = decideOpen(way, facts).failure;
    // Every answer that lets the open through comes with a handle.
    if (failure.ok() && handle == INVALID_HANDLE_VALUE) failure = ErrorKind::pathFileAccessError;
    if (!failure.ok()) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
      return {nullptr, failure};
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
    RenameFacts facts;
    facts.source = callAnswer(::GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES
                                  ? ::GetLastError()
                                  : ERROR_SUCCESS);
    // A new name that differs only in the case of its letters names the file itself.
    facts.targetTaken = facts.source.ok() &&
                        ::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
                        identityOfPath(target) != identityOfPath(source);
    facts.takenWords = systemErrorMessage(static_cast<int>(ERROR_ALREADY_EXISTS));
    if (const Failure refused = decideRename(facts); !refused.ok()) return refused;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the rename fail even when it
    // appears meanwhile.
    if (!::MoveFileExA(source.c_str(), target.c_str(), 0)) {
      return stepFailure(::GetLastError(), FileStep::rename);
    }
    return ErrorKind::none;
  }

  Failure remove(std::string_view dosPath) override {
    const std::string path = systemPath(dosPath);
    return decideRemove(callAnswer(::DeleteFileA(path.c_str()) ? ERROR_SUCCESS : ::GetLastError()));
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

  // The room on the volume of the directory that holds `dosPath`, for this user (quotas
  // counted), as the system tells it.
  std::optional<std::uint64_t> freeRoom(std::string_view dosPath) override {
    std::string directory = systemPath(dosPath);
    const std::size_t separator = directory.find_last_of("\\/");
    directory =
        separator == std::string::npos ? std::string(".") : directory.substr(0, separator + 1);
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExA(directory.c_str(), &available, nullptr, nullptr)) {
      return std::nullopt;
    }
    return available.QuadPart;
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
    OpenFacts facts = factsWithWords();
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool roundsLeft = true;
    for (int round = 0; round < 2 && handle == INVALID_HANDLE_VALUE; ++round) {
      handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      facts.write = openAnswer(handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS);
      if (facts.write.says != SystemAnswer::Says::missing) break;
      handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      const DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
      facts.create = openAnswer(error);
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
      roundsLeft = round == 0;  // a link to nothing, or a file made meanwhile: one more round
    }
    facts.linkToNothing = handle == INVALID_HANDLE_VALUE && !roundsLeft;
    if (handle == INVALID_HANDLE_VALUE) {
      return {nullptr, decideOpen(OpenWay::textOutput, facts).failure};
    }
    auto file = std::make_unique<WindowsFile>(handle);
    facts.type = typeOfHandle(handle);
    if (const Failure refused = decideOpen(OpenWay::textOutput, facts).failure; !refused.ok()) {
      return {nullptr, refused};
    }
    const auto identity = identityOf(handle);
    const auto identify = [](std::string_view dosInput) {
      return identityOfPath(systemPath(dosInput));
    };
    const bool onDisk = facts.type == EntryType::regularFile;
    // Whether this open made the file is not kept: comparing a new file with the earlier
    // outputs as well is never wrong.
    const bool created = false;
    if (identity &&
        protected_.refuses(dosPath, *identity, identify, created, /*namesKept=*/false)) {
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
