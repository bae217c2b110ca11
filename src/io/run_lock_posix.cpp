// The run lock on POSIX: flock on a descriptor of the working directory.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "io/run_lock.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

class DirectoryLock final : public RunLock {
 public:
  ~DirectoryLock() override { release(); }
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  Attempt tryTake() override { return lock(LOCK_EX | LOCK_NB); }
  Attempt take() override { return lock(LOCK_EX); }

  // Closing the descriptor drops the lock.
  void release() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }

 private:
  Attempt lock(int operation) {
    if (fd_ < 0) {
      // Close-on-exec, so that no interpreter and no process it leaves behind holds the lock.
      fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return {Outcome::unavailable, std::string(systemErrorMessage(errno))};
    }
    int result;
    do {
      result = ::flock(fd_, operation);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return {};
    const int error = errno;
    if (error == EWOULDBLOCK) return {Outcome::heldByARun, {}};
    release();
    return {Outcome::unavailable, std::string(systemErrorMessage(error))};
  }

  int fd_ = -1;
};

}  // namespace

std::unique_ptr<RunLock> makeWorkingDirectoryLock() { return std::make_unique<DirectoryLock>(); }

// The directory's descriptor.
const int kWorkingDirectoryLockFiles = 1;

}  // namespace kelvanir
