// The POSIX file system: DOS paths looked up case-insensitively, opened as each way of opening
// asks, and the program's own names taken exactly as written.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "io/backup_restore.h"
#include "io/entry_facts_posix.h"
#include "io/file_posix.h"
#include "io/name_rules.h"
#include "io/path_lookup_posix.h"
#include "io/protected_files.h"
#include "io/system_errors_posix.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// Every open is made without waiting (a FIFO without a writer or reader would hold the run
// for ever); the file is then used with ordinary blocking reads and writes.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC;

void useBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The calls of an open made so far, with their answers, and the descriptor of the one that
// opened.
struct OpenAttempt {
  int fd = -1;
  OpenFacts facts;
  bool asWritten = false;  // opened by the path as written, before any lookup
};

// Opens an output for writing without emptying it; creating it never follows a symbolic link
// (O_EXCL), so a link whose target does not exist fails both ways and is refused. `created`
// tells whether this open made the file.
OpenAttempt openOutputDescriptor(const std::string& path, bool& created, bool likelyMissing) {
  OpenAttempt result;
  OpenFacts& facts = result.facts;
  created = false;
  // A name that this file system has just renamed away (a list, before SORT writes it again)
  // is created first; the open for writing, not made, is left allowed. Should the name be
  // there after all, the open goes on as for any other.
  if (likelyMissing) {
    result.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (result.fd >= 0) {
      created = true;
      return result;
    }
  }
  for (int round = 0; round < 2; ++round) {
    result.fd = ::open(path.c_str(), O_WRONLY | kOpenFlags);
    facts.write = openAnswer(result.fd >= 0 ? 0 : errno, OpenWay::textOutput, path);
    if (facts.write.says != SystemAnswer::Says::missing) return result;
    result.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    created = result.fd >= 0;
    const int error = result.fd >= 0 ? 0 : errno;
    if (error != EEXIST) {
      facts.create = openAnswer(error, OpenWay::textOutput, path);
      return result;
    }
    // EEXIST: a link to nothing, or a file made by someone else meanwhile; a second round
    // tells them apart.
  }
  facts.linkToNothing = true;
  return result;
}

// Opens the existing file `path` for reading, or as a record file with the widest access
// granted (read-write, write, read).
OpenAttempt openForReading(const std::string& path, OpenWay way) {
  OpenAttempt result;
  int firstError = 0;
  const SystemAnswer* first = nullptr;
  const auto attempt = [&](int flags, SystemAnswer& answer) {
    if (result.fd >= 0) return;
    // A missing entry, or a missing directory on its way, opens with no access.
    if (firstError == ENOENT || firstError == ENOTDIR) {
      answer = *first;
      return;
    }
    result.fd = ::open(path.c_str(), flags | kOpenFlags);
    const int error = result.fd >= 0 ? 0 : errno;
    answer = openAnswer(error, way, path);
    if (first == nullptr && error != 0) {
      firstError = error;
      first = &answer;
    }
  };
  if (way == OpenWay::recordFile) {
    attempt(O_RDWR, result.facts.readWrite);
    attempt(O_WRONLY, result.facts.write);
  }
  attempt(O_RDONLY, result.facts.read);
  return result;
}

// Creates the missing record file `path` empty. O_EXCL never follows a symbolic link: a link
// whose target does not exist is refused, since its target may be any path of the system.
OpenAttempt createRecordFile(const std::string& path, OpenAttempt missing) {
  missing.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
  const int error = missing.fd >= 0 ? 0 : errno;
  if (error != EEXIST) {
    missing.facts.create = openAnswer(error, OpenWay::recordFile, path);
    return missing;
  }
  if (isLinkToNothing(path)) {
    missing.facts.linkToNothing = true;
    return missing;
  }
  return openForReading(path, OpenWay::recordFile);  // made by someone else meanwhile
}

class PosixFileSystem final : public FileSystem {
 public:
  IoResult<std::unique_ptr<File>> open(std::string_view dosPath, OpenWay way) override {
    if (way == OpenWay::textOutput) {
      onceKnown_ = false;
      return openOutput(dosPath, lookUp(dosPath));
    }
    otherOperation();
    std::string path;
    OpenAttempt opened = openExisting(dosPath, way, path);
    return opened.fd == kFstatFailed ? IoResult<std::unique_ptr<File>>{nullptr, fstatFailure_}
                                     : decided(way, path, opened);
  }

  // USERS.SUP is opened for every access flag of a scan, with nothing else done in between.
  // Once one such open has found it a regular file by its path as written, the next opens of
  // the same path with the same access, where this file system has done nothing else meanwhile,
  // skip looking at it again: only another program could have put something else under its
  // name since. Should one have, a FIFO or a directory fails the read and is refused then, as
  // the open refuses it.
  OneRead readOnce(std::string_view dosPath, std::uint64_t offset,
                   std::span<std::uint8_t> out) override {
    const bool again = onceKnown_ && dosPath == onceName_;
    otherOperation();
    if (again) {
      const int fd = ::open(onceSystemPath_.c_str(), onceAccess_ | kOpenFlags);
      if (fd >= 0) {
        onceKnown_ = true;
        return readAndCloseUnlooked(fd, onceSystemPath_, offset, out);
      }
      // The open by the rules, with its failures, as at the first open.
    }
    std::string path;
    OpenAttempt opened = openExisting(dosPath, OpenWay::recordFile, path);
    if (opened.fd == kFstatFailed) return {fstatFailure_, ErrorKind::none, 0};
    const int access = opened.facts.readWrite.ok() ? O_RDWR
                       : opened.facts.write.ok()   ? O_WRONLY
                                                   : O_RDONLY;
    auto file = decided(OpenWay::recordFile, path, opened);
    if (!file.ok()) return {file.failure, ErrorKind::none, 0};
    if (opened.asWritten) {
      onceName_.assign(dosPath);
      onceSystemPath_ = path;
      onceAccess_ = access;
      onceKnown_ = true;
    }
    return readAndClose(*file.value, offset, out);
  }

  // Each of these tries the path as written first where that cannot differ from the lookup:
  // an entry that exists as written is the one the lookup finds.
  std::vector<std::string> namesLike(std::string_view dosPath) override {
    const std::string found = lookUp(dosPath);
    const std::size_t slash = found.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : found.substr(0, slash + 1);
    std::vector<std::string> names =
        entriesLike(directory, slash == std::string::npos ? found : found.substr(slash + 1));
    if (names.size() < 2) names.clear();
    return names;
  }

  std::optional<std::uint64_t> freeRoom(std::string_view dosPath) override {
    const std::string directory = parentOf(lookUp(dosPath));
    struct statvfs info;
    if (::statvfs(directory.empty() ? "." : directory.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  }

  std::optional<FileSizeLimit> fileSizeLimit() override {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
      return std::nullopt;
    }
    // Past the limit write(2) stores what fits and then fails with EFBIG (SIGXFSZ is ignored).
    return FileSizeLimit{static_cast<std::uint64_t>(limit.rlim_cur),
                         stepFailure(EFBIG, FileStep::write)};
  }

  std::optional<OpenFilesLimit> openFilesLimit() override {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
      return std::nullopt;
    }
    // An open takes the lowest free descriptor below the limit, and fails with EMFILE when
    // there is none.
    return OpenFilesLimit{static_cast<std::uint64_t>(limit.rlim_cur),
                          SystemAnswer::tooManyFiles(systemErrorMessage(EMFILE))};
  }

  std::optional<std::uint64_t> fileSize(std::string_view dosPath) override {
    otherOperation();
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
    otherOperation();
    // The program's own names are exact: the system itself refuses a missing source, and a
    // target that is there already, without looking at either first.
    if (isOwnName(from) && isOwnName(to)) {
      const std::string source = slashedPath(from);
      const std::string target = slashedPath(to);
      if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        renamedAway_.assign(from);
        return ErrorKind::none;
      }
      const int error = errno;
      if (error == ENOENT || error == EEXIST) {
        RenameFacts facts;
        facts.source = callAnswer(error == ENOENT ? ENOENT : 0);
        facts.targetTaken = error == EEXIST;
        facts.takenWords = systemErrorMessage(EEXIST);
        return decideRename(facts);
      }
      // A file system that cannot rename so is asked as any other name is.
      if (error != EINVAL && error != ENOSYS) return stepFailure(error, FileStep::rename);
    }
    const ResolvedPath source = locate(from);
    RenameFacts facts;
    facts.source = callAnswer(source.exists ? 0 : ENOENT);
    const ResolvedPath target = source.exists ? locate(to) : ResolvedPath{};
    facts.targetTaken = target.exists;
    facts.takenWords = systemErrorMessage(EEXIST);
    if (const Failure refused = decideRename(facts); !refused.ok()) return refused;
    if (std::rename(source.path.c_str(), target.path.c_str()) != 0) {
      return stepFailure(errno, FileStep::rename);
    }
    return ErrorKind::none;
  }

  Failure remove(std::string_view dosPath) override {
    otherOperation();
    const std::string slashed = slashedPath(dosPath);
    const bool own = isOwnName(dosPath);
    if ((own || lookupKeepsWhenPresent(slashed)) && ::unlink(slashed.c_str()) == 0) {
      return ErrorKind::none;
    }
    const std::string path = own ? slashed : systemPath(dosPath);
    return decideRemove(callAnswer(::unlink(path.c_str()) == 0 ? 0 : errno));
  }

  void protectInput(std::string_view dosPath) override {
    otherOperation();
    protected_.addInput(dosPath);
  }

  void claimOwnName(std::string_view dosPath) override {
    otherOperation();
    ownNames_.emplace(dosPath);
  }

  EntryFacts describe(std::string_view dosPath) override {
    otherOperation();
    return describeEntry(lookUp(dosPath), accountNames_);
  }

  bool hasEntry(std::string_view dosPath) override {
    otherOperation();
    return isOwnName(dosPath) ? entryExists(slashedPath(dosPath)) : resolvePath(dosPath).exists;
  }

  OpenOutlook predictOpen(std::string_view dosPath, OpenWay way) override {
    otherOperation();
    return predictOpenAt(lookUp(dosPath), way);
  }

  // Own names are exact, so the system's names are the DOS names themselves.
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    otherOperation();
    kelvanir::armBackupRestore(list, backup);
  }

 private:
  // The descriptor of an open whose file could not be looked at.
  static constexpr int kFstatFailed = -2;

  // Whatever this file system does may change what a name names (a rename, a removal, a file
  // created), so what was found of names before holds no longer.
  void otherOperation() {
    outputsOnly_ = false;
    onceKnown_ = false;
  }

  // The calls of opening an input or a record file, and what the opened file is; `path` is set
  // to the system path they were made on. A file that exists as written is the one the lookup
  // finds, so the open as written comes first and the lookup only when it fails; USERS.SUP is
  // opened for every supplement check. Only an existing file is opened so: a missing one is
  // created under the lookup's name. A file that opened but cannot be looked at is closed
  // again, its descriptor kFstatFailed and its failure in fstatFailure_.
  OpenAttempt openExisting(std::string_view dosPath, OpenWay way, std::string& path) {
    OpenAttempt opened;
    const std::string slashed = slashedPath(dosPath);
    const bool own = isOwnName(dosPath);
    const bool triedAsWritten = own || lookupKeepsWhenPresent(slashed);
    if (triedAsWritten) opened = openForReading(slashed, way);
    opened.asWritten = opened.fd >= 0;
    path = slashed;
    if (opened.fd < 0) {
      path = own ? slashed : systemPath(dosPath);
      // A missing file that the lookup names as written has failed already.
      if (!triedAsWritten || path != slashed) opened = openForReading(path, way);
      if (opened.fd < 0 && opened.facts.readWrite.says == SystemAnswer::Says::missing &&
          way == OpenWay::recordFile) {
        opened = createRecordFile(path, std::move(opened));
      }
    }
    // Every input must be a regular file: a directory opens for reading, a device such as
    // /dev/zero or a FIFO may never end (or never start), and a record file is read at byte
    // offsets, which only a file on a disk has.
    struct stat info;
    if (opened.fd >= 0 ? ::fstat(opened.fd, &info) != 0 : ::stat(path.c_str(), &info) != 0) {
      const int error = errno;
      if (opened.fd >= 0) {
        ::close(opened.fd);
        opened.fd = kFstatFailed;
        fstatFailure_ = systemFailure(ErrorKind::pathFileAccessError, error);
      }
    } else {
      opened.facts.type = entryTypeOf(info.st_mode);
    }
    return opened;
  }

  // Reads and closes a record file that readOnce opened and looked at.
  static OneRead readAndClose(File& file, std::uint64_t offset, std::span<std::uint8_t> out) {
    const OneRead done = readOpened(file, offset, out);
    (void)file.close();
    return done;
  }

  // The same for the record file `fd`, opened from `path` and not looked at: a read that fails
  // is first taken as the refusal of the open, decided by the rule of opening for what the file
  // is.
  static OneRead readAndCloseUnlooked(int fd, const std::string& path, std::uint64_t offset,
                                      std::span<std::uint8_t> out) {
    PosixFile file(fd);
    const OneRead done = readOpened(file, offset, out);
    struct stat info;
    if (!done.read.ok() && ::fstat(fd, &info) == 0) {
      OpenFacts facts;
      facts.type = entryTypeOf(info.st_mode);
      if (const Failure refused = refusal(OpenWay::recordFile, path, facts); !refused.ok()) {
        return {refused, ErrorKind::none, 0};
      }
    }
    (void)file.close();
    return done;
  }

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
    const bool namesKept = outputsOnly_;
    outputsOnly_ = false;
    bool created = false;
    const bool likelyMissing = renamedAway_ == dosPath;
    renamedAway_.clear();
    OpenAttempt opened = openOutputDescriptor(path, created, likelyMissing);
    const int fd = opened.fd;
    if (fd < 0) return decided(OpenWay::textOutput, path, opened);
    auto file = std::make_unique<PosixFile>(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return {nullptr, systemFailure(commonFailure(errno), errno)};
    opened.facts.type = entryTypeOf(info.st_mode);
    if (const Failure refused = refusal(OpenWay::textOutput, path, opened.facts); !refused.ok()) {
      return {nullptr, refused};
    }
    const FileIdentity identity = identityOf(info);
    const auto identifyNow = [this](std::string_view other) { return identify(other); };
    if (protected_.refuses(dosPath, identity, identifyNow, created, namesKept && !created)) {
      return {nullptr, Failure(ErrorKind::pathFileAccessError, kSameAsInput)};
    }
    outputsOnly_ = true;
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

  // What the rule of opening decides for the facts of an open of `path`.
  static Failure refusal(OpenWay way, const std::string& path, OpenFacts& facts) {
    facts.words = refusalWords();
    addDirectoryFacts(facts, path);
    return decideOpen(way, facts).failure;
  }

  // The file that `opened` holds, or the failure the rule of opening decides for its facts.
  static IoResult<std::unique_ptr<File>> decided(OpenWay way, const std::string& path,
                                                 OpenAttempt& opened) {
    Failure failure = refusal(way, path, opened.facts);
    // Every answer that lets the open through comes with a descriptor.
    if (failure.ok() && opened.fd < 0) failure = ErrorKind::pathFileAccessError;
    if (!failure.ok()) {
      if (opened.fd >= 0) ::close(opened.fd);
      return {nullptr, failure};
    }
    return {std::make_unique<PosixFile>(opened.fd), ErrorKind::none};
  }

  ProtectedFiles protected_;
  std::set<std::string, std::less<>> ownNames_;
  AccountNames accountNames_;
  Failure fstatFailure_;
  std::string renamedAway_;  // the own name that the last rename moved away
  // Nothing done since the last output was checked but opening outputs (see ProtectedFiles).
  bool outputsOnly_ = false;
  // The record file that the last readOnce found a regular file by its path as written, with
  // the access it granted, while nothing else has been done since.
  bool onceKnown_ = false;
  std::string onceName_;
  std::string onceSystemPath_;
  int onceAccess_ = 0;
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace kelvanir
