// The facts of an entry on POSIX, from its type and mode and its directory's, for the user
// running the program (its effective ids, as an open uses), and an open predicted from them.
#include "io/entry_facts_posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "io/name_rules.h"
#include "io/path_lookup_posix.h"
#include "io/system_errors_posix.h"

namespace kelvanir {
namespace {

// 0 when the user running the program (its effective ids, as an open uses) may use `path` so,
// else the error an open would meet.
int accessError(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.empty() ? "." : path.c_str(), mode, AT_EACCESS) == 0 ? 0
                                                                                         : errno;
}

std::string linkTargetOf(const std::string& path) {
  std::vector<char> target(4096);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

// What unlink(path) would meet: a missing entry, a directory (EISDIR), a directory the user
// may not write, or a sticky one where the user owns neither the entry nor the directory
// (EPERM); decided as the file system's remove decides the answer.
Failure removalOf(const std::string& path) {
  struct stat own;
  if (::lstat(path.c_str(), &own) != 0) return decideRemove(callAnswer(errno));
  if (S_ISDIR(own.st_mode)) return decideRemove(callAnswer(EISDIR));
  const std::string parent = parentOf(path);
  if (const int denied = accessError(parent, W_OK | X_OK)) {
    return decideRemove(callAnswer(denied));
  }
  struct stat directory;
  const uid_t user = ::geteuid();
  if (::stat(parent.empty() ? "." : parent.c_str(), &directory) == 0 &&
      (directory.st_mode & S_ISVTX) != 0 && user != 0 && user != own.st_uid &&
      user != directory.st_uid) {
    return decideRemove(callAnswer(EPERM));
  }
  return decideRemove(SystemAnswer::allowed());
}

// `path` (from the root) with its directory as the system resolves it, and the last link of a
// chain followed to the name it leads to, which may not exist.
std::string destinationNameOf(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    const std::string target = linkTargetOf(path);
    if (target.empty()) break;
    path = target[0] == '/' ? target : joinPath(parentOf(path), target);
  }
  std::vector<char> resolved(PATH_MAX);
  if (::realpath(path.c_str(), resolved.data()) != nullptr) return resolved.data();
  const std::string parent = parentOf(path);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (::realpath(parent.empty() ? "." : parent.c_str(), resolved.data()) != nullptr) {
    return joinPath(resolved.data(), name);
  }
  return path;
}

}  // namespace

std::string AccountNames::nameOf(uid_t uid) {
  for (const auto& [known, name] : known_) {
    if (known == uid) return name;
  }
  std::string name = std::to_string(uid);
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(4096);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    name = found->pw_name;
  }
  known_.emplace_back(uid, name);
  return name;
}

EntryFacts describeEntry(const std::string& systemName, AccountNames& names) {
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
  {
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char* resolved = ::realpath(directory.c_str(), nullptr);
    if (resolved != nullptr) {
      const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      facts.resolvedName = joinPath(resolved, name);
      std::free(resolved);
    }
  }
  facts.destinationName = destinationNameOf(facts.absoluteName);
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
    facts.type = entryTypeOf(info.st_mode);
    if (S_ISREG(info.st_mode)) facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.identity = identityOf(info);
    facts.owner = names.nameOf(info.st_uid);
    facts.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    facts.readable = accessError(path, R_OK) == 0;
    facts.writable = accessError(path, W_OK) == 0;
    facts.executable = accessError(path, X_OK) == 0;
  }
  facts.user = names.nameOf(::geteuid());
  facts.removal = removalOf(path);
  const std::string parent = parentOf(path);
  if (::stat(parent.empty() ? "." : parent.c_str(), &info) == 0) {
    facts.directoryType = entryTypeOf(info.st_mode);
    facts.directoryWritable = accessError(parent, W_OK | X_OK) == 0;
  }
  return facts;
}

// The facts are those that the open's calls meet, found from the entry's type and mode and its
// directory's for this user, in the order the calls meet them.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way) {
  OpenFacts facts;
  std::string detail;
  OpenOutlook outlook;
  struct stat info;
  if (::stat(path.empty() ? "." : path.c_str(), &info) != 0) {
    const int error = errno;
    facts.readWrite = facts.write = facts.read = openAnswer(error, way, path);
    if (error == ENOENT) {
      facts.linkToNothing = isLinkToNothing(path);
      if (facts.linkToNothing) detail = "it leads to " + linkTargetOf(path);
      // The path itself is missing (ENOENT, not ENOTDIR), so a directory part that exists is
      // a directory.
      const std::string parent = parentOf(path);
      struct stat directory;
      facts.create = openAnswer(::stat(parent.empty() ? "." : parent.c_str(), &directory) != 0
                                    ? errno
                                    : accessError(parent, W_OK | X_OK),
                                way, path);
    }
  } else {
    facts.type = entryTypeOf(info.st_mode);
    if (way == OpenWay::textOutput) {
      // Opened without waiting, a FIFO that no program reads, and a socket, give ENXIO.
      int error = S_ISDIR(info.st_mode) ? EISDIR : accessError(path, W_OK);
      if (error == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        error = ENXIO;
        detail = S_ISFIFO(info.st_mode) ? "a FIFO that no program reads" : "a socket";
      }
      facts.write = openAnswer(error, way, path);
      if (error == 0 && !S_ISREG(info.st_mode))
        outlook.unknowable = "a device: what it does with the bytes written";
    } else {
      // A directory is refused any opening for writing before its mode is looked at.
      const bool directory = S_ISDIR(info.st_mode);
      facts.readWrite = openAnswer(directory ? EISDIR : accessError(path, R_OK | W_OK), way, path);
      facts.write = openAnswer(directory ? EISDIR : accessError(path, W_OK), way, path);
      facts.read = openAnswer(accessError(path, R_OK), way, path);
    }
  }
  facts.words = refusalWords();
  addDirectoryFacts(facts, path);
  const OpenDecision decision = decideOpen(way, facts);
  if (!decision.failure.ok()) {
    outlook.failure = decision.failure;
    const bool linkRefused = decision.failure.reason == kLinkToNothing;
    if (linkRefused == facts.linkToNothing) outlook.detail = std::move(detail);
    outlook.unknowable.clear();
    return outlook;
  }
  outlook.granted = decision.granted;
  // Read with pread through a descriptor open for writing only.
  if (decision.granted == Access::writeOnly)
    outlook.readFailure = stepFailure(EBADF, FileStep::read);
  return outlook;
}

}  // namespace kelvanir
