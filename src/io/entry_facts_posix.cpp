// The facts of an entry on POSIX, from its type and mode and its directory's, for the user
// running the program (its effective ids, as an open uses), and an open predicted from them.
#include "io/entry_facts_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "io/path_lookup_posix.h"
#include "io/system_errors_posix.h"

namespace kelvanir {
namespace {

EntryType entryType(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::regularFile;
  if (S_ISDIR(mode)) return EntryType::directory;
  if (S_ISFIFO(mode)) return EntryType::fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryType::device;
  if (S_ISSOCK(mode)) return EntryType::socket;
  return EntryType::other;
}

// 0 when the user running the program (its effective ids, as an open uses) may use `path` so,
// else the error an open would meet.
int accessError(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.empty() ? "." : path.c_str(), mode, AT_EACCESS) == 0 ? 0
                                                                                         : errno;
}

std::string ownerName(uid_t uid) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(4096);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string linkTargetOf(const std::string& path) {
  std::vector<char> target(4096);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

OpenOutlook failing(Failure failure, std::string detail = {}) {
  OpenOutlook outlook;
  outlook.failure = failure;
  outlook.detail = std::move(detail);
  return outlook;
}

}  // namespace

EntryFacts describeEntry(const std::string& systemName) {
  EntryFacts facts;
  facts.systemName = systemName;
  const std::string path = facts.systemName.empty() ? "." : facts.systemName;
  facts.absoluteName = path;
  if (path[0] != '/') {
    std::vector<char> here(4096);
    if (::getcwd(here.data(), here.size()) != nullptr) {
      facts.absoluteName = joinPath(here.data(), facts.systemName);
    }
  }
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    facts.link = true;
    facts.linkTarget = linkTargetOf(path);
    const std::string directory = parentOf(facts.absoluteName);
    facts.linkDestination = !facts.linkTarget.empty() && facts.linkTarget[0] == '/'
                                ? facts.linkTarget
                                : joinPath(directory, facts.linkTarget);
  }
  if (::stat(path.c_str(), &info) == 0) {
    facts.type = entryType(info.st_mode);
    if (S_ISREG(info.st_mode)) facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.identity = identityOf(info);
    facts.owner = ownerName(info.st_uid);
    facts.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    facts.readable = accessError(path, R_OK) == 0;
    facts.writable = accessError(path, W_OK) == 0;
  }
  facts.user = ownerName(::geteuid());
  const std::string parent = parentOf(path);
  if (::stat(parent.empty() ? "." : parent.c_str(), &info) == 0) {
    facts.directoryType = entryType(info.st_mode);
    facts.directoryWritable = accessError(parent, W_OK | X_OK) == 0;
  }
  return facts;
}

// Each branch follows the file system's open: the errors its system calls meet, found from the
// entry's type and mode and its directory's for this user, mapped by the same functions, and
// the same refusals.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way) {
  const bool reading = way == OpenWay::textInput || way == OpenWay::inspect;
  struct stat info;
  if (::stat(path.empty() ? "." : path.c_str(), &info) != 0) {
    const int error = errno;
    if (error != ENOENT || reading) return failing(openFailure(error, way, path));
    // Neither an output nor a record file is ever created through a link.
    if (isLinkToNothing(path)) {
      return failing(Failure(ErrorKind::pathFileAccessError, kLinkToNothing),
                     "it leads to " + linkTargetOf(path));
    }
    // The path itself is missing (ENOENT, not ENOTDIR), so a directory part that exists is
    // a directory.
    const std::string parent = parentOf(path);
    struct stat directory;
    if (::stat(parent.empty() ? "." : parent.c_str(), &directory) != 0) {
      return failing(openFailure(errno, way, path));
    }
    if (const int denied = accessError(parent, W_OK | X_OK)) {
      return failing(openFailure(denied, way, path));
    }
    OpenOutlook created;
    created.granted = Access::readWrite;
    return created;
  }
  if (way == OpenWay::textOutput) {
    if (S_ISDIR(info.st_mode)) return failing(openFailure(EISDIR, way, path));
    if (const int denied = accessError(path, W_OK)) return failing(openFailure(denied, way, path));
    // Opened without waiting, a FIFO that no program reads, and a socket, give ENXIO.
    if (S_ISFIFO(info.st_mode)) {
      return failing(openFailure(ENXIO, way, path), "a FIFO that no program reads");
    }
    if (S_ISSOCK(info.st_mode)) return failing(openFailure(ENXIO, way, path), "a socket");
    OpenOutlook outlook;
    if (!S_ISREG(info.st_mode))
      outlook.unknowable = "a device: what it does with the bytes written";
    return outlook;
  }
  OpenOutlook outlook;
  if (reading) {
    if (const int denied = accessError(path, R_OK)) return failing(openFailure(denied, way, path));
    outlook.granted = Access::readOnly;
  } else if (accessError(path, R_OK | W_OK) == 0) {
    outlook.granted = Access::readWrite;
  } else if (accessError(path, W_OK) == 0) {
    // Read with pread through a descriptor open for writing only.
    outlook.granted = Access::writeOnly;
    outlook.readFailure = stepFailure(EBADF, FileStep::read);
  } else if (accessError(path, R_OK) == 0) {
    outlook.granted = Access::readOnly;
  } else {
    return failing(openFailure(accessError(path, R_OK | W_OK), way, path));
  }
  // A socket fails the open itself (ENXIO), which openFailure refuses for the same words.
  if (const auto refused = inputRefusal(info.st_mode)) return failing(*refused);
  return outlook;
}

}  // namespace kelvanir
