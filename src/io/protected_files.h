// The files a run must never write: the inputs it reads and the outputs it has written. A list
// file or the display screen that is a link to one of them is refused before it is emptied.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"

namespace kelvanir {

// Why an output that ProtectedFiles::refuses is refused.
constexpr std::string_view kSameAsInput = "the same file as one this run reads or has written";

// The identity of the existing file that a path names, links followed; nothing when there is
// no such file.
using Identify = std::function<std::optional<FileIdentity>(std::string_view path)>;

// Files are kept by path and looked up whenever an output is checked: an input created after
// it was added counts, and a deleted output (a sorted list's backup) no longer does, whatever
// file later takes its inode. What a path was found to name is kept for the next check, where
// nothing of this run can have changed it meanwhile.
class ProtectedFiles {
 public:
  void addInput(std::string_view path) {
    inputs_.push_back({std::string(path), std::nullopt, false});
  }

  // True when the file opened from `path`, of identity `output`, is one of the inputs as they
  // are now, or the file that an earlier output's path names now. Writing the same path again
  // (a list written by SORT) is no conflict. Outputs that are not refused are remembered.
  // `created`: the open made the file. Such a new file is no earlier output: an earlier
  // output's path could name it only as a link to this output's name, and a link between
  // outputs was refused when the second of them was opened (as a link to nothing, or as the
  // same file); so only the inputs are compared, one of which may be such a link (a file the
  // run has not opened, CALLERS.LOG in local mode).
  // `namesKept`: since the last check the file system has done nothing but open, without
  // creating, the output it checks now (the list files are opened one after another), so
  // every path names what it named then, as that check found it or as its output was opened,
  // unless another program renamed files meanwhile; those paths are not looked up again.
  bool refuses(std::string_view path, const FileIdentity& output, const Identify& identify,
               bool created, bool namesKept);

 private:
  struct Named {
    std::string path;
    std::optional<FileIdentity> identity;  // what `path` named when last found
    bool found = false;                    // whether `identity` holds
  };
  std::vector<Named> inputs_;
  std::vector<Named> outputs_;
};

}  // namespace kelvanir
