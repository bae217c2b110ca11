// The file system of the configuration check: it reads what the real one holds and changes
// nothing. A file a run would create or write lives in memory instead (so that the later
// phases read back what a run would have written), each open is recorded with its outcome,
// and renames and removals are not done. Nothing is opened for writing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/file_system.h"
#include "io/protected_files.h"
#include "io/system_platform.h"

namespace kelvanir {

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
    ErrorKind failure = ErrorKind::none;
    PathFacts facts;  // what the path named before the run
  };

  explicit DryRunFileSystem(FileSystem& real) : real_(real) {}

  IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) override;
  std::optional<std::uint64_t> fileSize(std::string_view path) override;
  Failure rename(std::string_view from, std::string_view to) override;
  Failure remove(std::string_view path) override;
  void protectInput(std::string_view path) override { protected_.addInput(path); }
  void claimOwnName(std::string_view path) override { real_.claimOwnName(path); }

  // Every open in the order of the run.
  const std::vector<Opening>& openings() const { return openings_; }
  // The first open of `path`, or null when the run never opened it.
  const Opening* firstOpening(std::string_view path) const;
  // The bytes that a run would have written to `path` (the DOS path as the run gave it), or
  // null when it wrote nothing there.
  const std::string* heldFile(std::string_view path) const;

 private:
  IoResult<std::unique_ptr<File>> record(Opening opening, std::unique_ptr<File> file);
  // Records `opening` as failed when it has a failure, else as `outcome` with an empty file
  // held in memory in place of the one on disk.
  IoResult<std::unique_ptr<File>> holdInMemory(Opening opening, Outcome outcome);

  FileSystem& real_;
  // Files as a run would have left them, by DOS path.
  std::map<std::string, std::shared_ptr<std::string>, std::less<>> written_;
  std::vector<Opening> openings_;
  ProtectedFiles protected_;
};

}  // namespace kelvanir
