// An open file on Windows, through its handle, and what a handle tells of its file.
#pragma once

#include <windows.h>

#include <optional>

#include "io/file_system.h"

namespace kelvanir {

// Reads and writes name their offsets, so that reading a record file never moves where the
// next write goes.
class WindowsFile final : public File {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  // Nothing can report a failure here; a file with bytes to keep is closed through close().
  ~WindowsFile() override { (void)close(); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  Failure write(std::span<const std::uint8_t> bytes) override;
  IoResult<std::uint64_t> length() override;
  Failure close() override;

 private:
  HANDLE handle_;
  std::uint64_t writeOffset_ = 0;
};

bool isDirectoryHandle(HANDLE handle);

std::optional<FileIdentity> identityOf(HANDLE handle);

}  // namespace kelvanir
