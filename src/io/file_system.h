// The platform's file system behind a small interface, so that tests can stand in for failures
// a real disk cannot be made to give on demand. Paths given here are DOS paths as the program
// builds them (directory setting followed by the file name); the adapter turns them into the
// system's own paths and maps every system error to the failure kind it means.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "io/system_answer.h"

namespace kelvanir {

// Whether this system's paths may begin with a drive letter and a colon ("C:").
#ifdef _WIN32
constexpr bool kPathsHaveDrives = true;
#else
constexpr bool kPathsHaveDrives = false;
#endif

// The four ways of opening; record and byte files are opened alike.
enum class OpenWay {
  // Reading only; a missing file fails, and so does anything but a regular file (a directory,
  // a device such as /dev/zero, a FIFO), which could hold no text or never end.
  textInput,
  // Writing only; created, or emptied to length 0. Refused, and left as it was, when it is a
  // protected input (see FileSystem::protectInput), a regular file opened as an output before
  // in this run, or a symbolic link to nothing (creating its target could make a host file).
  textOutput,
  // The widest access granted (read-write, write, read); created empty when missing, but never
  // through a symbolic link to nothing (its target may be any path of the system). Like a text
  // input, anything but a regular file is refused.
  recordFile,
  inspect,  // reading only, for the configuration check; a missing file fails
};

// The failures of an open whose kind depends on the way of opening. An adapter maps each of its
// system's errors either to one of these or straight to the kind it means.
enum class OpenFailure {
  missingFile,       // the directory exists, the file does not
  tooManyOpenFiles,  // the process or the system can open no more files
  unknown,           // an error with no kind of its own
};

// The kind an open failure is reported as, by the DOS rules for each way of opening.
ErrorKind openFailureKind(OpenFailure failure, OpenWay way);
// `systemKind`, the kind an adapter mapped its system's error to; for an error without a kind of
// its own (unprintable), the way's kind for an unknown failure.
ErrorKind openFailureKind(ErrorKind systemKind, OpenWay way);

// The steps after an open: those of an open file, and renaming and removing by name. Opening
// itself is decided by openFailureKind.
enum class FileStep { read, length, write, close, rename, remove };

// `systemKind`, the kind an adapter mapped its system's error to; for an error without a kind of
// its own (unprintable), the step's, alike on every system: "Device I/O error" for a read or a
// length, "Device fault" for a write, "Device I/O error" for a close, "Unprintable error" for a
// rename or a remove.
ErrorKind stepFailureKind(ErrorKind systemKind, FileStep step);

// A failure of the file system: the kind it is reported as, and why, in words for the sysop.
struct Failure {
  ErrorKind kind = ErrorKind::none;
  // The system's message for its error ("Permission denied"), or the adapter's own reason for
  // a refusal ("not a regular file"); text that lives as long as the program. Empty when the
  // failure has no words of its own: the report's message then stands for them.
  std::string_view reason;

  Failure() = default;
  // A failure without words of its own, or `none`.
  Failure(ErrorKind failureKind) : kind(failureKind) {}  // NOLINT(google-explicit-constructor)
  Failure(ErrorKind failureKind, std::string_view why) : kind(failureKind), reason(why) {}

  bool ok() const { return kind == ErrorKind::none; }
  bool operator==(ErrorKind other) const { return kind == other; }
  // The reason, or the report's message when there is none.
  std::string_view words() const { return reason.empty() ? errorMessage(kind) : reason; }
};

// The words of a refusal alike on every system: a name that is a symbolic link to nothing,
// through which neither an output nor a record file is ever created.
constexpr std::string_view kLinkToNothing = "a symbolic link to a file that does not exist";

// What makes a file the same file through any link: the device and inode on POSIX, the
// volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

template <class T>
struct [[nodiscard]] IoResult {
  T value{};
  Failure failure;
  bool ok() const { return failure.ok(); }
};

// An open file. Operations return the failure kind rather than throw, so that the caller can
// raise it with the location of its own step.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;
  // Reads up to out.size() bytes from `offset`; fewer only at the end of the file.
  virtual IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // Appends all of `bytes`; a write that stores fewer is "Disk full".
  [[nodiscard]] virtual Failure write(std::span<const std::uint8_t> bytes) = 0;
  virtual IoResult<std::uint64_t> length() = 0;
  // Releases the file; later calls fail.
  [[nodiscard]] virtual Failure close() = 0;
};

// What a path names, as the lookup of an open finds it and as the user who asks may use it:
// for the configuration check, which predicts an open from the facts that the system checks.
enum class EntryType { missing, regularFile, directory, fifo, device, socket, other };
struct EntryFacts {
  std::string systemName;    // the path as the lookup finds it, the system's separators
  std::string absoluteName;  // the same path from the root
  // The same path from the root with its directory as the system resolves it (links followed,
  // without "." or ".."), then the entry's own name as the lookup finds it; empty when the
  // directory cannot be resolved. On Windows the absolute name.
  std::string resolvedName;
  EntryType type = EntryType::missing;  // of the entry a link leads to
  bool link = false;                    // the name is a symbolic link
  std::string linkTarget;               // as the link holds it
  std::string linkDestination;          // the absolute path the link leads to
  // The file the path leads to from the root, every link (a chain of them too) and every "."
  // and ".." resolved as the system resolves them; for a name that leads to nothing, the name
  // it would be created under. Two paths that give the same name here are the same file.
  std::string destinationName;
  std::uint64_t size = 0;  // of a regular file
  std::optional<FileIdentity> identity;
  std::string owner;       // the owner's name (its number when it has none); empty on Windows
  std::uint32_t mode = 0;  // the permission bits (0644); on Windows 0444 for a read-only file
  std::string user;        // the user who asks, by name (its number when it has none)
  bool readable = false;   // by the user who asks
  bool writable = false;
  bool executable = false;                       // the user who asks may start it as a program
  EntryType directoryType = EntryType::missing;  // of the directory the name is in
  bool directoryWritable = false;  // a new entry can be made there by the user who asks
  // What FileSystem::remove of the name would give now for the user who asks: it removes the
  // entry itself (a link as a link), never a directory, and a missing entry is "File not
  // found".
  Failure removal;
};

// The access an open of a record file is granted: the widest of read-write, write, read.
enum class Access { none, readWrite, writeOnly, readOnly };

// What an open would do, found without creating, emptying, or opening anything for writing.
struct OpenOutlook {
  Failure failure;                // what the open gives, with the words it gives
  std::string detail;             // more about it for the sysop ("a FIFO that no program reads")
  Access granted = Access::none;  // of a record file that opens
  Failure readFailure;            // what each read gives when it is granted write only
  // What cannot be known before a run about writing it (a device's answer), empty for a file.
  std::string unknowable;
};

// What a file opened for one read gives: the failure of its open, else that of the read, and
// how many bytes were read.
struct OneRead {
  Failure open;
  Failure read;
  std::size_t bytes = 0;
};

// The read of a file that readOnce opened: up to out.size() bytes at `offset`, none when `out`
// is empty. The file is left open.
OneRead readOpened(File& file, std::uint64_t offset, std::span<std::uint8_t> out);

// A limit on the size of every regular file that this process writes (POSIX RLIMIT_FSIZE): a
// write that would take a file past `bytes` stores what fits and fails with `failure`.
struct FileSizeLimit {
  std::uint64_t bytes = 0;
  Failure failure;
};

// A limit on the files this process holds open at once (POSIX RLIMIT_NOFILE, the standard
// streams among them): an open while `files` are open fails with `answer`.
struct OpenFilesLimit {
  std::uint64_t files = 0;
  SystemAnswer answer;
};

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;
  // Opens `path` as `way` asks (see OpenWay), or fails with the failure that decideOpen (in
  // io/open_rules.h) gives for what the system answered: an open either gives a file or
  // changes nothing on the disk, but for a missing output or record file that it creates.
  virtual IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) = 0;
  // Opens `path` as open(path, OpenWay::recordFile) does, reads up to out.size() bytes at
  // `offset` (fewer only at the end of the file; no read when `out` is empty) and closes it
  // again, as USERS.SUP is opened, read and closed for every access flag. The close of a file
  // only read loses nothing, so its failure is none of the caller's.
  [[nodiscard]] virtual OneRead readOnce(std::string_view path, std::uint64_t offset,
                                         std::span<std::uint8_t> out);
  // The entries of the directory that the look-up of `path` reads whose names differ from the
  // one it finds only in the case of a to z, that one included, in byte order; none when
  // there are not two (the default: a file system whose names are blind to case).
  [[nodiscard]] virtual std::vector<std::string> namesLike(std::string_view path);
  // The bytes that the user who asks may still write on the file system that holds the
  // directory the look-up of `path` finds; nothing when the system does not tell (the default).
  [[nodiscard]] virtual std::optional<std::uint64_t> freeRoom(std::string_view path);
  // The limit on the size of the files this process writes, nothing when there is none (the
  // default: a file system of its own keeps no such limit).
  [[nodiscard]] virtual std::optional<FileSizeLimit> fileSizeLimit();
  // The limit on the files this process holds open at once, nothing when there is none (the
  // default: a file system of its own keeps no such limit).
  [[nodiscard]] virtual std::optional<OpenFilesLimit> openFilesLimit();
  // The length of an existing regular file, nothing when there is none.
  [[nodiscard]] virtual std::optional<std::uint64_t> fileSize(std::string_view path) = 0;
  // Gives the file `from` the name `to`. A rename never replaces its target: when another
  // entry has the name `to` already, both are left as they are and the rename fails with
  // "Path/File Access Error"; a missing `from` is "File not found" (decideRename, in
  // io/name_rules.h). The program's own RENAME and the checks of the sort phase rely on it.
  [[nodiscard]] virtual Failure rename(std::string_view from, std::string_view to) = 0;
  // Removes the entry `path` names itself: a symbolic link as a link, never a directory, never
  // anything below one; a missing one is "File not found" (decideRemove).
  [[nodiscard]] virtual Failure remove(std::string_view path) = 0;
  // Marks `path` as a file the run reads. Whenever a text output is opened later, the file
  // that `path` names then (looked up as an open would look it up) is compared with it.
  virtual void protectInput(std::string_view path) = 0;
  // Marks `path` as a name the program gives a file of its own in the working directory (a
  // list file k.DAT, its backup k.BAK): from then on every open, size, rename and removal of
  // it, and every comparison of an output with it, takes the name exactly as written, never
  // another entry that differs from it only in the case of a to z. Such an entry is some other
  // file, which may be anything (a link to the caller log).
  virtual void claimOwnName(std::string_view path) = 0;
  // What `path` names now, links followed.
  [[nodiscard]] virtual EntryFacts describe(std::string_view path) = 0;
  // True when `path` names an entry of any kind now, a symbolic link to nothing too: what
  // describe() would give as anything but missing without a link, found without the rest.
  [[nodiscard]] virtual bool hasEntry(std::string_view path);
  // What `open(path, way)` would give now, by the same rules, found from the facts the system
  // checks (the entry's type, owner and mode, its directory's) for the user who asks. A text
  // output is predicted apart from the protected inputs (the caller compares identities). A
  // FIFO is predicted as having no reader.
  [[nodiscard]] virtual OpenOutlook predictOpen(std::string_view path, OpenWay way) = 0;
  // From now until disarmBackupRestore, every end of the run through restoreArmedBackup puts
  // `backup` back as `list` (see io/backup_restore.h), when this file system is the disk's. A
  // file system that holds its files elsewhere (the check's, in memory) arms nothing, since
  // the disk's files are none of its business.
  virtual void armBackupRestore(std::string_view list, std::string_view backup) = 0;
};

}  // namespace kelvanir
