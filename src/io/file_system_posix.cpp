// The POSIX file system: DOS paths looked up case-insensitively, and errno mapped to the
// failure kinds of the fatal error report.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/text.h"
#include "io/backup_restore.h"
#include "io/protected_files.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

bool entryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// A symbolic link whose target does not exist: following it would create the target.
bool isLinkToNothing(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
         ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool isDirectoryPath(const std::string& path) {
  struct stat info;
  return ::stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && capitals(a) == capitals(b);
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A name with this many letters or fewer is looked up by trying each way of writing it (at most
// 16), which is cheaper than reading a directory; the list files and their backups have three.
constexpr std::size_t kMaxLettersTriedByName = 4;

// The entry of `directory` that `component` names when no entry matches it exactly: the one in
// capitals, else the first in byte order. The matches differ only in the case of a to z, and a
// capital sorts before its small letter, so the name in capitals is always the first in byte
// order; so are the ways of writing the name taken with the first letter changing slowest and
// capitals first, and the first of them that exists is the entry.
std::optional<std::string> findByCase(const std::string& directory, const std::string& component) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < component.size(); ++i) {
    if (isLetter(component[i])) letters.push_back(i);
  }
  if (letters.size() <= kMaxLettersTriedByName) {
    std::string name = component;
    for (std::size_t small = 0; small < (std::size_t{1} << letters.size()); ++small) {
      for (std::size_t j = 0; j < letters.size(); ++j) {
        const char c = name[letters[j]];
        const bool wantSmall = ((small >> (letters.size() - 1 - j)) & 1) != 0;
        const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        name[letters[j]] = wantSmall ? static_cast<char>(upper - 'A' + 'a') : upper;
      }
      if (name != component && entryExists(joinPath(directory, name))) return name;
    }
    return std::nullopt;
  }
  const DirectoryHandle dir(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (equalIgnoringCase(entry->d_name, component)) matches.emplace_back(entry->d_name);
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

ErrorKind commonFailure(int error) {
  switch (error) {
    case ENOTDIR:
    case ELOOP:
      return ErrorKind::pathNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return ErrorKind::diskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
      return ErrorKind::pathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ErrorKind::permissionDenied;
    case EIO:
      return ErrorKind::deviceIoError;
    case ENXIO:
    case ENODEV:
      return ErrorKind::diskNotReady;
    case ENAMETOOLONG:
      return ErrorKind::badFileName;
    case ENOMEM:
      return ErrorKind::outOfMemory;
    default:
      return ErrorKind::unprintable;
  }
}

// `kind`, with the system's message for `error`.
Failure systemFailure(ErrorKind kind, int error) { return {kind, systemErrorMessage(error)}; }

// A step's failure for `error`, with its kind from the table of steps.
Failure stepFailure(int error, FileStep step) {
  return systemFailure(stepFailureKind(commonFailure(error), step), error);
}

// The adapter's own refusals.
constexpr std::string_view kNotRegular = "not a regular file";

ErrorKind openFailureKindOf(int error, OpenWay way, const std::string& path) {
  switch (error) {
    case ENOENT:
      if (!isDirectoryPath(parentOf(path))) return ErrorKind::pathNotFound;
      return openFailureKind(OpenFailure::missingFile, way);
    case ENXIO: {
      // A socket cannot be opened at all; as an input it is refused like a FIFO.
      struct stat info;
      if (way != OpenWay::textOutput && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return ErrorKind::pathFileAccessError;
      return commonFailure(error);
    }
    case EMFILE:
    case ENFILE:
      return openFailureKind(OpenFailure::tooManyOpenFiles, way);
    default:
      return openFailureKind(commonFailure(error), way);
  }
}

// The refusal of an input, or a record file, that opened: anything but a regular file.
std::optional<Failure> inputRefusal(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  return S_ISDIR(mode) ? systemFailure(ErrorKind::pathFileAccessError, EISDIR)
                       : Failure(ErrorKind::pathFileAccessError, kNotRegular);
}

Failure openFailure(int error, OpenWay way, const std::string& path) {
  const ErrorKind kind = openFailureKindOf(error, way, path);
  // A socket refused as an input is refused for what it is, not for the system's error.
  if (error == ENXIO && kind == ErrorKind::pathFileAccessError) return {kind, kNotRegular};
  return systemFailure(kind, error);
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  // Nothing can report a failure here; a file with bytes to keep is closed through close().
  ~PosixFile() override { (void)close(); }

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return {done, stepFailure(errno, FileStep::read)};
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return {done, ErrorKind::none};
  }

  Failure write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return stepFailure(errno, FileStep::write);
      }
      if (n == 0) return systemFailure(ErrorKind::diskFull, ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return ErrorKind::none;
  }

  IoResult<std::uint64_t> length() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return {0, stepFailure(errno, FileStep::length)};
    return {static_cast<std::uint64_t>(info.st_size), ErrorKind::none};
  }

  Failure close() override {
    if (fd_ < 0) return ErrorKind::none;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return stepFailure(errno, FileStep::close);
    return ErrorKind::none;
  }

 private:
  int fd_;
};

FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Every open is made without waiting (a FIFO without a writer or reader would hold the run
// for ever); the file is then used with ordinary blocking reads and writes.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC;

void useBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Opens an output for writing without emptying it; creating it never follows a symbolic link
// (O_EXCL), so a link whose target does not exist fails both ways and is refused (error 0).
// `created` tells whether this open made the file.
int openOutputDescriptor(const std::string& path, int& error, bool& created) {
  created = false;
  for (int round = 0; round < 2; ++round) {
    int fd = ::open(path.c_str(), O_WRONLY | kOpenFlags);
    if (fd >= 0) return fd;
    if (errno != ENOENT) {
      error = errno;
      return -1;
    }
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    created = fd >= 0;
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = errno;
      return -1;
    }
    // EEXIST: a link to nothing, or a file made by someone else meanwhile; a second round
    // tells them apart.
  }
  error = 0;
  return -1;
}

// A DOS path with its separators as the system's.
std::string slashedPath(std::string_view dosPath) {
  std::string slashed(dosPath);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

// True when the lookup of `slashed` returns it unchanged whenever it exists as written: no
// doubled separator, which the lookup would fold.
bool lookupKeepsWhenPresent(const std::string& slashed) {
  return !slashed.empty() && slashed.find("//") == std::string::npos;
}

// A DOS path as the lookup resolves it, and whether an entry of that name was there.
struct ResolvedPath {
  std::string path;
  bool exists = false;
};

ResolvedPath resolvePath(std::string_view dosPath);

struct OpenAttempt {
  int fd = -1;
  int firstError = 0;
  bool refused = false;  // the name is a symbolic link to nothing
};

// Opens the existing file `path` for reading, or as a record file with the widest access
// granted (read-write, write, read).
OpenAttempt openForReading(const std::string& path, OpenWay way) {
  OpenAttempt result;
  const auto attempt = [&](int flags) {
    if (result.fd >= 0) return;
    // A missing entry, or a missing directory on its way, opens with no access.
    if (result.firstError == ENOENT || result.firstError == ENOTDIR) return;
    result.fd = ::open(path.c_str(), flags | kOpenFlags);
    if (result.fd < 0 && result.firstError == 0) result.firstError = errno;
  };
  if (way == OpenWay::recordFile) {
    attempt(O_RDWR);
    attempt(O_WRONLY);
  }
  attempt(O_RDONLY);
  return result;
}

// Creates the missing record file `path` empty. O_EXCL never follows a symbolic link: a link
// whose target does not exist is refused, since its target may be any path of the system.
OpenAttempt createRecordFile(const std::string& path) {
  OpenAttempt result;
  result.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
  if (result.fd >= 0) return result;
  result.firstError = errno;
  if (result.firstError != EEXIST) return result;
  if (isLinkToNothing(path)) {
    result.refused = true;
    return result;
  }
  return openForReading(path, OpenWay::recordFile);  // made by someone else meanwhile
}

std::optional<FileIdentity> identifyFile(std::string_view dosPath);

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

class PosixFileSystem final : public FileSystem {
 public:
  IoResult<std::unique_ptr<File>> open(std::string_view dosPath, OpenWay way) override {
    if (way == OpenWay::textOutput) return openOutput(dosPath, lookUp(dosPath));
    // A file that exists as written is the one the lookup finds, so the open as written comes
    // first and the lookup only when it fails; USERS.SUP is opened for every supplement check.
    // Only an existing file is opened so: a missing one is created under the lookup's name.
    OpenAttempt opened;
    const std::string slashed = slashedPath(dosPath);
    const bool own = isOwnName(dosPath);
    const bool triedAsWritten = own || lookupKeepsWhenPresent(slashed);
    if (triedAsWritten) opened = openForReading(slashed, way);
    if (opened.fd < 0) {
      const std::string path = own ? slashed : systemPath(dosPath);
      // A missing file that the lookup names as written has failed already.
      if (!triedAsWritten || path != slashed) opened = openForReading(path, way);
      if (opened.fd < 0 && opened.firstError == ENOENT && way == OpenWay::recordFile) {
        opened = createRecordFile(path);
      }
      if (opened.refused) return {nullptr, Failure(ErrorKind::pathFileAccessError, kLinkToNothing)};
      if (opened.fd < 0) return {nullptr, openFailure(opened.firstError, way, path)};
    }
    // Every input must be a regular file: a directory opens for reading, a device such as
    // /dev/zero or a FIFO may never end (or never start), and a record file is read at byte
    // offsets, which only a file on a disk has.
    struct stat info;
    if (::fstat(opened.fd, &info) != 0) {
      const int error = errno;
      ::close(opened.fd);
      return {nullptr, systemFailure(ErrorKind::pathFileAccessError, error)};
    }
    if (const auto refused = inputRefusal(info.st_mode)) {
      ::close(opened.fd);
      return {nullptr, *refused};
    }
    return {std::make_unique<PosixFile>(opened.fd), ErrorKind::none};
  }

  // Each of these tries the path as written first where that cannot differ from the lookup:
  // an entry that exists as written is the one the lookup finds.
  std::optional<std::uint64_t> fileSize(std::string_view dosPath) override {
    struct stat info;
    const std::string slashed = slashedPath(dosPath);
    const bool own = isOwnName(dosPath);
    const bool triedAsWritten = own || lookupKeepsWhenPresent(slashed);
    if (!triedAsWritten || ::stat(slashed.c_str(), &info) != 0) {
      if (own) return std::nullopt;
      const ResolvedPath resolved = resolvePath(dosPath);
      if (!resolved.exists || (triedAsWritten && resolved.path == slashed) ||
          ::stat(resolved.path.c_str(), &info) != 0) {
        return std::nullopt;
      }
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  Failure rename(std::string_view from, std::string_view to) override {
    const ResolvedPath source = locate(from);
    if (!source.exists) return systemFailure(ErrorKind::fileNotFound, ENOENT);
    const ResolvedPath target = locate(to);
    if (target.exists) return systemFailure(ErrorKind::pathFileAccessError, EEXIST);
    if (std::rename(source.path.c_str(), target.path.c_str()) != 0) {
      return stepFailure(errno, FileStep::rename);
    }
    return ErrorKind::none;
  }

  Failure remove(std::string_view dosPath) override {
    const std::string slashed = slashedPath(dosPath);
    const bool own = isOwnName(dosPath);
    if ((own || lookupKeepsWhenPresent(slashed)) && ::unlink(slashed.c_str()) == 0) {
      return ErrorKind::none;
    }
    const std::string path = own ? slashed : systemPath(dosPath);
    if (::unlink(path.c_str()) != 0) {
      return errno == ENOENT ? systemFailure(ErrorKind::fileNotFound, ENOENT)
                             : stepFailure(errno, FileStep::remove);
    }
    return ErrorKind::none;
  }

  void protectInput(std::string_view dosPath) override { protected_.addInput(dosPath); }

  void claimOwnName(std::string_view dosPath) override { ownNames_.emplace(dosPath); }

  EntryFacts describe(std::string_view dosPath) override {
    EntryFacts facts;
    facts.systemName = lookUp(dosPath);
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

  // Each branch follows open() and openOutput(): the errors their system calls meet, found from
  // the entry's type and mode and its directory's for this user, mapped by the same functions,
  // and the same refusals.
  OpenOutlook predictOpen(std::string_view dosPath, OpenWay way) override {
    const std::string path = lookUp(dosPath);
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
      if (const int denied = accessError(path, W_OK))
        return failing(openFailure(denied, way, path));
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
      if (const int denied = accessError(path, R_OK))
        return failing(openFailure(denied, way, path));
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

  // Own names are exact, so the system's names are the DOS names themselves.
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    kelvanir::armBackupRestore(list, backup);
  }

 private:
  bool isOwnName(std::string_view dosPath) const { return ownNames_.contains(dosPath); }

  // The system path of `dosPath`: an own name exactly as written, any other by the lookup.
  std::string lookUp(std::string_view dosPath) const {
    return isOwnName(dosPath) ? slashedPath(dosPath) : systemPath(dosPath);
  }

  ResolvedPath locate(std::string_view dosPath) const {
    if (!isOwnName(dosPath)) return resolvePath(dosPath);
    std::string exact = slashedPath(dosPath);
    const bool exists = entryExists(exact);
    return {std::move(exact), exists};
  }

  // The file an input or an earlier output names now, found as this file system finds it.
  std::optional<FileIdentity> identify(std::string_view dosPath) const {
    if (!isOwnName(dosPath)) return identifyFile(dosPath);
    struct stat info;
    if (::stat(slashedPath(dosPath).c_str(), &info) != 0) return std::nullopt;
    return identityOf(info);
  }

  // The file is checked while it is open and before it is emptied, so that no other name
  // for it can come between the check and the emptying.
  IoResult<std::unique_ptr<File>> openOutput(std::string_view dosPath, const std::string& path) {
    int error = 0;
    bool created = false;
    const int fd = openOutputDescriptor(path, error, created);
    if (fd < 0) {
      if (error == 0) return {nullptr, Failure(ErrorKind::pathFileAccessError, kLinkToNothing)};
      return {nullptr, openFailure(error, OpenWay::textOutput, path)};
    }
    auto file = std::make_unique<PosixFile>(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return {nullptr, systemFailure(commonFailure(errno), errno)};
    const FileIdentity identity = identityOf(info);
    const auto identifyNow = [this](std::string_view other) { return identify(other); };
    if (protected_.refuses(dosPath, identity, identifyNow, created)) {
      return {nullptr, Failure(ErrorKind::pathFileAccessError, kSameAsInput)};
    }
    // A file this open made is empty already. Emptying it anyway would cost more than the call:
    // a file system that sees a file emptied writes it out when it is closed (ext4 does, so
    // that a file rewritten in place is never lost), and deleting or emptying it later then
    // waits for the disk to discard its blocks.
    if (S_ISREG(info.st_mode) && !created && ::ftruncate(fd, 0) != 0) {
      return {nullptr, systemFailure(commonFailure(errno), errno)};
    }
    if (!S_ISREG(info.st_mode)) useBlocking(fd);  // a regular file never waits
    return {std::move(file), ErrorKind::none};
  }

  ProtectedFiles protected_;
  std::set<std::string, std::less<>> ownNames_;
};

}  // namespace

namespace {

ResolvedPath resolvePath(std::string_view dosPath) {
  const std::string slashed = slashedPath(dosPath);
  // A path that exists exactly as written is what the walk below would return, component by
  // component; one lstat instead of one per component.
  const bool triedAsWritten = lookupKeepsWhenPresent(slashed);
  if (triedAsWritten && entryExists(slashed)) return {slashed, true};
  ResolvedPath result;
  std::string& resolved = result.path;
  std::size_t start = 0;
  if (!slashed.empty() && slashed[0] == '/') {
    resolved.push_back('/');
    start = 1;
  }
  bool lookUp = true;  // false once a directory part is missing: the rest cannot match anything
  bool lastLookedUp = false;
  while (start <= slashed.size()) {
    const std::size_t slash = slashed.find('/', start);
    const bool last = slash == std::string::npos;
    const std::string component = slashed.substr(start, last ? std::string::npos : slash - start);
    const std::string directory = resolved;
    std::string chosen = component;
    if (lookUp && !component.empty() && component != "." && component != "..") {
      const std::string exact = joinPath(directory, component);
      // The whole path as written is known to be missing.
      const bool knownMissing = last && triedAsWritten && exact == slashed;
      bool found = !knownMissing && entryExists(exact);
      if (!found) {
        if (auto match = findByCase(directory, component)) {
          chosen = *match;
          found = true;
        } else if (last) {
          chosen = capitals(component);
        } else {
          lookUp = false;
        }
      }
      if (last) {
        lastLookedUp = true;
        result.exists = found;
      }
    }
    if (!resolved.empty() && resolved.back() != '/') resolved.push_back('/');
    resolved += chosen;
    if (last) break;
    start = slash + 1;
    if (start == slashed.size()) {  // a trailing separator
      resolved.push_back('/');
      break;
    }
  }
  // A path that ends in a separator, "." or "..", or lies in a missing directory.
  if (!lastLookedUp) result.exists = entryExists(resolved);
  return result;
}

}  // namespace

std::string_view systemErrorMessage(int error) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* message = ::strerrordesc_np(error);
  return message != nullptr ? message : "Unknown error";
#else
  return std::strerror(error);  // the program never takes LC_MESSAGES from the environment
#endif
}

std::string systemPath(std::string_view dosPath) { return resolvePath(dosPath).path; }

namespace {

// Every output is compared with every input and earlier output, so a file that is there as
// written (which is the file the lookup finds) is identified without the lookup.
std::optional<FileIdentity> identifyFile(std::string_view dosPath) {
  struct stat info;
  const std::string slashed = slashedPath(dosPath);
  if (lookupKeepsWhenPresent(slashed) && ::stat(slashed.c_str(), &info) == 0) {
    return identityOf(info);
  }
  if (::stat(systemPath(dosPath).c_str(), &info) != 0) return std::nullopt;
  return identityOf(info);
}

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace kelvanir
