// One run at a time in a working directory: the lock that a run takes before it opens its
// first file and gives back when its last file is closed. It locks no file that the program
// reads or writes, so other programs (the BBS, an editor) never wait for it; it keeps only
// runs apart. The system releases it whenever the process ends, and no interpreter or other
// child ever inherits it.
#pragma once

#include <memory>
#include <string>

namespace kelvanir {

class RunLock {
 public:
  enum class Outcome {
    taken,        // this process holds it now
    heldByARun,   // another run holds it
    unavailable,  // it cannot be had for another reason (a file system without locks)
  };
  struct Attempt {
    Outcome outcome = Outcome::taken;
    std::string reason;  // for `unavailable`: the system's words, as the sysop is told
  };

  RunLock() = default;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  virtual ~RunLock() = default;

  // Takes it without waiting: `heldByARun` when another run holds it.
  virtual Attempt tryTake() = 0;
  // Waits until the run that holds it releases it, then takes it; never `heldByARun`.
  virtual Attempt take() = 0;
  // Gives it back; nothing when it is not held.
  virtual void release() = 0;
};

// A lock that is always had at once and keeps no run apart: for the check's dry run, which
// writes nothing, and for the tests that run the phases in their own process.
class NoRunLock final : public RunLock {
 public:
  Attempt tryTake() override { return {}; }
  Attempt take() override { return {}; }
  void release() override {}
};

// The lock of the current working directory: on POSIX an exclusive flock on a descriptor of
// the directory opened close-on-exec (which also counts among the files a run holds open); on
// Windows a named mutex in the Global namespace, named from the directory's final path in
// capitals, whose handle is not inheritable (it keeps runs apart on one machine only).
std::unique_ptr<RunLock> makeWorkingDirectoryLock();

// The files that the working directory's lock holds open while it is held.
extern const int kWorkingDirectoryLockFiles;

}  // namespace kelvanir
