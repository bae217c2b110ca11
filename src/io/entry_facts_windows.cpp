// The facts of an entry on Windows, from its attributes, and an open predicted from them.
#include "io/entry_facts_windows.h"

#include "io/file_windows.h"
#include "io/name_rules.h"
#include "io/open_rules.h"
#include "io/system_errors_windows.h"

namespace kelvanir {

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

EntryFacts describeEntry(const std::string& systemName) {
  EntryFacts facts;
  facts.systemName = systemName;
  facts.absoluteName = facts.systemName;
  char full[MAX_PATH * 2];
  const DWORD length = ::GetFullPathNameA(facts.systemName.empty() ? "." : facts.systemName.c_str(),
                                          sizeof full, full, nullptr);
  if (length > 0 && length < sizeof full) facts.absoluteName.assign(full, length);
  facts.resolvedName = facts.absoluteName;
  facts.destinationName = facts.absoluteName;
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
    facts.removal = decideRemove(callAnswer(::GetLastError()));
    return facts;
  }
  // DeleteFile removes a file or a link to a file; a directory, and a link to one, it refuses
  // as it refuses a read-only file.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    facts.removal = decideRemove(callAnswer(ERROR_ACCESS_DENIED));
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
  // Windows starts any file it can read; what it is, its first bytes decide.
  facts.executable = facts.type == EntryType::regularFile;
  return facts;
}

// The facts are those that the open's CreateFile calls meet, found from the attributes.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way) {
  OpenFacts facts;
  facts.words = refusalWords();
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    facts.readWrite = facts.write = facts.read = openAnswer(error);
  } else if (isLinkToNothing(path)) {
    facts.linkToNothing = true;
    facts.readWrite = facts.write = facts.read = openAnswer(ERROR_FILE_NOT_FOUND);
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // CreateFile opens no directory without FILE_FLAG_BACKUP_SEMANTICS, whatever the access.
    facts.type = EntryType::directory;
    facts.readWrite = facts.write = facts.read = openAnswer(ERROR_ACCESS_DENIED);
  } else {
    facts.type = EntryType::regularFile;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      facts.readWrite = facts.write = openAnswer(ERROR_ACCESS_DENIED);
    }
  }
  const OpenDecision decision = decideOpen(way, facts);
  OpenOutlook outlook;
  outlook.failure = decision.failure;
  outlook.granted = decision.granted;
  return outlook;
}

}  // namespace kelvanir
