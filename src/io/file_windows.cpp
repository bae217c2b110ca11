// The steps of an open file on Windows, each failure mapped by the table of steps.
#include "io/file_windows.h"

#include <algorithm>

#include "io/system_errors_windows.h"

namespace kelvanir {
namespace {

// The largest piece handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// Splits a 64-bit offset into the two 32-bit halves that ReadFile and WriteFile take: 0x100000005
// becomes Offset 5 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

// Loops until the span is full or the file ends, so a count below out.size() without a failure
// means the end was reached. A failure still carries the count of bytes read before it.
IoResult<std::size_t> WindowsFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return {0, systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE)};
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const DWORD want = static_cast<DWORD>(std::min(out.size() - done, kMaxPiece));
    OVERLAPPED position = at(offset + done);
    DWORD got = 0;
    if (!::ReadFile(handle_, out.data() + done, want, &got, &position)) {
      const DWORD error = ::GetLastError();
      // A read that names an offset at or past the end fails with this error instead of giving
      // zero bytes; it is an ordinary end here.
      if (error == ERROR_HANDLE_EOF) break;
      return {done, stepFailure(error, FileStep::read)};
    }
    if (got == 0) break;
    done += got;
  }
  return {done, ErrorKind::none};
}

// Writes run on from writeOffset_, which moves with each piece put, so after a failure it stands
// just past the last piece that succeeded.
Failure WindowsFile::write(std::span<const std::uint8_t> bytes) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kMaxPiece));
    OVERLAPPED position = at(writeOffset_);
    DWORD put = 0;
    if (!::WriteFile(handle_, bytes.data() + done, want, &put, &position)) {
      return stepFailure(::GetLastError(), FileStep::write);
    }
    // Without this, a call that succeeds but puts nothing would repeat forever.
    if (put == 0) return systemFailure(ErrorKind::diskFull, ERROR_DISK_FULL);
    done += put;
    writeOffset_ += put;
  }
  return ErrorKind::none;
}

IoResult<std::uint64_t> WindowsFile::length() {
  LARGE_INTEGER size{};
  if (handle_ == INVALID_HANDLE_VALUE) {
    return {0, systemFailure(ErrorKind::pathFileAccessError, ERROR_INVALID_HANDLE)};
  }
  if (!::GetFileSizeEx(handle_, &size)) return {0, stepFailure(::GetLastError(), FileStep::length)};
  return {static_cast<std::uint64_t>(size.QuadPart), ErrorKind::none};
}

// The handle is forgotten before it is closed, so the destructor cannot close it a second time,
// even after a failure; closing again answers none.
Failure WindowsFile::close() {
  if (handle_ == INVALID_HANDLE_VALUE) return ErrorKind::none;
  const HANDLE handle = handle_;
  handle_ = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(handle)) return stepFailure(::GetLastError(), FileStep::close);
  return ErrorKind::none;
}

// False also when the system cannot describe the handle.
bool isDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file index is unique only within its volume, so the serial number belongs to the identity.
std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace kelvanir
