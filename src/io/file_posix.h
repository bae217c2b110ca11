// An open file on POSIX, through its descriptor.
#pragma once

#include "io/file_system.h"

namespace kelvanir {

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  // Nothing can report a failure here; a file with bytes to keep is closed through close().
  ~PosixFile() override { (void)close(); }

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  Failure write(std::span<const std::uint8_t> bytes) override;
  IoResult<std::uint64_t> length() override;
  Failure close() override;

 private:
  int fd_;
};

}  // namespace kelvanir
