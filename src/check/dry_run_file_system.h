// The file system of the configuration check: it reads what the real one holds and changes
// nothing. A file a run would create or write lives in memory instead (so that the later
// phases read back what a run would have written), each open is recorded with its outcome as
// the real file system predicts it, and renames and removals are not done. Nothing is opened
// for writing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/file_system.h"
#include "io/protected_files.h"

namespace kelvanir {

// The step of FailureSeen that starts the interpreter.
constexpr const char* kStartDoing = "start";

// A step of the run that failed, or would: what was being done, on which file, and why.
struct FailureSeen {
  std::string doing;   // "open for reading", "read", kStartDoing
  std::string path;    // as the run gives it
  EntryFacts facts;    // what the path named before the run
  Failure failure;     // as the run meets it: the kind and the system's words
  std::string detail;  // more about it for the sysop
};

class DryRunFileSystem final : public FileSystem {
 public:
  enum class Outcome {
    found,        // an existing file, read where it is
    wouldCreate,  // a missing record file that a run creates empty
    wouldWrite,   // an output that a run creates, or empties and writes
    failed,       // the open fails with `failure`
  };
  struct Opening {
    std::string path;  // the DOS path as the run gives it
    OpenWay way = OpenWay::textInput;
    Outcome outcome = Outcome::found;
    Failure failure;
    std::string detail;      // more about the failure for the sysop
    EntryFacts facts;        // what the path named before the run
    std::string unknowable;  // what the open cannot tell about writing the file
  };

  explicit DryRunFileSystem(FileSystem& real)
      : real_(real), sizeLimit_(real.fileSizeLimit()), openLimit_(real.openFilesLimit()) {}

  IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) override;
  OneRead readOnce(std::string_view path, std::uint64_t offset,
                   std::span<std::uint8_t> out) override;
  std::optional<std::uint64_t> fileSize(std::string_view path) override;
  std::optional<FileSizeLimit> fileSizeLimit() override { return sizeLimit_; }
  std::optional<OpenFilesLimit> openFilesLimit() override { return openLimit_; }
  // A run holds `files` more open (the run lock's) from now on, or fewer when negative.
  void holdOthers(int files) { heldFiles_ += files; }
  // Each file a run opens is held until it is closed.
  void heldFileClosed() { --heldFiles_; }
  std::optional<std::uint64_t> freeRoom(std::string_view path) override {
    return real_.freeRoom(path);
  }
  std::vector<std::string> namesLike(std::string_view path) override {
    return real_.namesLike(path);
  }
  Failure rename(std::string_view from, std::string_view to) override;
  Failure remove(std::string_view path) override;
  void protectInput(std::string_view path) override { protected_.addInput(path); }
  void claimOwnName(std::string_view path) override {
    dropHeldRead();
    real_.claimOwnName(path);
  }
  // What `path` names as the run has left it so far: a name renamed away or removed names
  // nothing, a new name the file moved there.
  EntryFacts describe(std::string_view path) override;
  OpenOutlook predictOpen(std::string_view path, OpenWay way) override {
    return real_.predictOpen(path, way);
  }
  // The check writes nothing: no backup is ever put back on the disk.
  void armBackupRestore(std::string_view, std::string_view) override {}

  // Every open in the order of the run; an open of an existing file that went as the one just
  // before it is not repeated.
  const std::vector<Opening>& openings() const { return openings_; }
  // The first open of `path`, or null when the run never opened it.
  const Opening* firstOpening(std::string_view path) const;
  // The bytes that a run would have written to `path` (the DOS path as the run gave it), or
  // null when it wrote nothing there.
  const std::string* heldFile(std::string_view path) const;
  // The renames that failed, in order: the name, the new name and why.
  struct FailedRename {
    std::string from;
    std::string to;
    Failure failure;
  };
  const std::vector<FailedRename>& failedRenames() const { return failedRenames_; }
  // The last step on a file (or the interpreter's start) that failed.
  const std::optional<FailureSeen>& lastFailure() const { return lastFailure_; }
  void noteFailure(FailureSeen failure) { lastFailure_ = std::move(failure); }

 private:
  IoResult<std::unique_ptr<File>> record(Opening opening, std::unique_ptr<File> file);
  // Records `opening` as `outcome` with an empty file held in memory in place of the one on
  // disk; `keep`: later opens of the path read it back.
  IoResult<std::unique_ptr<File>> holdInMemory(Opening opening, Outcome outcome, bool keep);

  // What the real file system tells of `path`, asked once: nothing on the disk changes during
  // a dry run, and a run opens USERS.SUP once for every supplement check. A name that the run
  // has renamed or removed is told as the run has left it.
  const EntryFacts& factsOf(std::string_view path);
  // True when `path` names a file as the run has left it.
  bool names(std::string_view path);
  // `path` names nothing from now on.
  void takeAway(std::string_view path);
  void forgetOutlooks(std::string_view path);
  Failure renameHere(std::string_view from, std::string_view to);
  // The file held here that `facts`, a link, leads to once the run has made it (where the disk
  // has nothing, or the run has replaced what it had), other than `self`'s own; null when
  // there is none.
  const std::shared_ptr<std::string>* heldThroughLink(const EntryFacts& facts,
                                                      std::string_view self);
  const OpenOutlook& outlookOf(std::string_view path, OpenWay way);
  void dropHeldRead() { heldRead_.reset(); }

  // An open that a run makes while it holds as many files open as its limit lets it fails as
  // the system fails it.
  Failure refusedForOpenFiles(std::string_view path, OpenWay way);

  FileSystem& real_;
  // The limit on file size that a run started as this check was would write under.
  std::optional<FileSizeLimit> sizeLimit_;
  // The limit on open files of such a run, and the files it holds open by now: its three
  // standard streams from its start (a closed one is opened on the null device), and then
  // every file this file system has opened and not yet closed. The check's own descriptors
  // do not count.
  std::optional<OpenFilesLimit> openLimit_;
  std::int64_t heldFiles_ = 3;
  std::map<std::string, EntryFacts, std::less<>> facts_;
  // The names whose files a run has renamed or removed by now, as it has left them.
  std::map<std::string, EntryFacts, std::less<>> overlay_;
  std::map<std::pair<std::string, OpenWay>, OpenOutlook> outlooks_;
  // Files as a run would have left them, by DOS path.
  std::map<std::string, std::shared_ptr<std::string>, std::less<>> written_;
  std::vector<Opening> openings_;
  // The file that readOnce opened last, and its path, while nothing has opened, renamed or
  // removed a file here since and its open went as opens of existing files go: an open of it
  // now would go the same way again, so it is read without being opened anew. The scan reads
  // USERS.SUP once for every supplement check.
  std::string heldReadPath_;
  std::unique_ptr<File> heldRead_;
  ProtectedFiles protected_;
  std::optional<FailureSeen> lastFailure_;
  std::vector<FailedRename> failedRenames_;
};

}  // namespace kelvanir
