// The steps of an open file on POSIX, each failure mapped by the table of steps.
#include "io/file_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/system_errors_posix.h"

namespace kelvanir {

// Loops because pread may return fewer bytes than asked: with 10 wanted and 6 received, the next
// call asks for 4 at offset + 6. The descriptor's own position stays put, so reads don't move
// where write() continues.
IoResult<std::size_t> PosixFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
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

Failure PosixFile::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return stepFailure(errno, FileStep::write);
    }
    // The request is never empty here, so zero means no progress; without this return the loop
    // could spin forever.
    if (n == 0) return systemFailure(ErrorKind::diskFull, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  return ErrorKind::none;
}

IoResult<std::uint64_t> PosixFile::length() {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return {0, stepFailure(errno, FileStep::length)};
  return {static_cast<std::uint64_t>(info.st_size), ErrorKind::none};
}

Failure PosixFile::close() {
  if (fd_ < 0) return ErrorKind::none;
  const int fd = fd_;
  // Cleared before the system call, so a second close(), such as the destructor's, returns at once
  // instead of closing a number since given to another file.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return stepFailure(errno, FileStep::close);
  return ErrorKind::none;
}

}  // namespace kelvanir
