// The run lock on Windows: a named mutex, named from the working directory's final path.
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/numbers.h"
#include "io/run_lock.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The directory as the system resolves it (links followed, the name's case as on disk), in
// capitals, since names that differ only by case are one directory; empty when it cannot be
// resolved.
std::wstring finalPathInCapitals() {
  const HANDLE directory =
      ::CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(directory, path.data(),
                                             static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(directory, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED);
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(directory);
  if (length == 0 || length >= path.size()) {
    ::SetLastError(error);
    return {};
  }
  path.resize(length);
  ::CharUpperBuffW(path.data(), length);
  return path;
}

// A mutex name may hold no backslash and is limited in length, so the path is named by a
// 64-bit FNV-1a hash of its UTF-16 units.
std::wstring mutexNameOf(const std::wstring& path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t unit : path) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= (static_cast<std::uint64_t>(unit) >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  std::wstring name = L"Global\\Kelvanir.run.";
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += static_cast<wchar_t>(hexDigit(static_cast<unsigned>(hash >> shift)));
  }
  return name;
}

class DirectoryMutex final : public RunLock {
 public:
  ~DirectoryMutex() override { release(); }
  DirectoryMutex() = default;
  DirectoryMutex(const DirectoryMutex&) = delete;
  DirectoryMutex& operator=(const DirectoryMutex&) = delete;

  Attempt tryTake() override { return lock(0); }
  Attempt take() override { return lock(INFINITE); }

  void release() override {
    if (mutex_ == nullptr) return;
    if (owned_) ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
    mutex_ = nullptr;
    owned_ = false;
  }

 private:
  Attempt unavailable() {
    const DWORD error = ::GetLastError();
    release();
    return {Outcome::unavailable, std::string(systemErrorMessage(static_cast<int>(error)))};
  }

  Attempt lock(DWORD milliseconds) {
    if (mutex_ == nullptr) {
      const std::wstring path = finalPathInCapitals();
      if (path.empty()) return unavailable();
      // No security attributes: the handle is not inherited by an interpreter.
      mutex_ = ::CreateMutexW(nullptr, FALSE, mutexNameOf(path).c_str());
      if (mutex_ == nullptr) return unavailable();
    }
    const DWORD result = ::WaitForSingleObject(mutex_, milliseconds);
    // An abandoned mutex belonged to a run that ended without releasing it: the lock is ours.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
      owned_ = true;
      return {};
    }
    if (result == WAIT_TIMEOUT) return {Outcome::heldByARun, {}};
    return unavailable();
  }

  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace

std::unique_ptr<RunLock> makeWorkingDirectoryLock() { return std::make_unique<DirectoryMutex>(); }

// A mutex is no file.
const int kWorkingDirectoryLockFiles = 0;

}  // namespace kelvanir
