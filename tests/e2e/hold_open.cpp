// Preloaded into the program by the terminal test, so that a signal surely comes at a known
// point of a run: the Nth open(2) of a file named KELVANIR_HOLD_NAME (counted from 1 by
// KELVANIR_HOLD_COUNT) writes the process id to the file KELVANIR_HOLD_FILE and waits until
// the test removes that file (two minutes at most), then opens as usual. Every entry to open(2)
// of the C library is taken, the fortified ones too.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

int heldOpens = 0;

bool isHeldName(const char* path) {
  const char* name = std::getenv("KELVANIR_HOLD_NAME");
  if (name == nullptr || path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

double secondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Written whole under another name first, so that the test never reads half an id.
void holdHere(OpenFunction realOpen) {
  const char* holdFile = std::getenv("KELVANIR_HOLD_FILE");
  if (holdFile == nullptr) return;
  const std::string partial = std::string(holdFile) + ".part";
  const int fd = realOpen(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string pid = std::to_string(::getpid()) + "\n";
  const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
  ::close(fd);
  if (!written || std::rename(partial.c_str(), holdFile) != 0) return;
  const double until = secondsNow() + 120;
  // A signal handler may run meanwhile (and stop the process); the wait goes on after it.
  while (::access(holdFile, F_OK) == 0 && secondsNow() < until) {
    timespec step{0, 10'000'000};
    ::nanosleep(&step, nullptr);
  }
}

int openThrough(const char* symbol, const char* path, int flags, mode_t mode) {
  const auto realOpen = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, symbol));
  if (realOpen == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  if (isHeldName(path)) {
    const char* count = std::getenv("KELVANIR_HOLD_COUNT");
    if (++heldOpens == (count != nullptr ? std::atoi(count) : 1)) {
      const int saved = errno;
      holdHere(realOpen);
      errno = saved;
    }
  }
  return realOpen(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments) {
  const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return hasMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openThrough("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openThrough("open64", path, flags, mode);
}

// What a fortified build calls for an open whose flags are not known when it is compiled.
extern "C" int __open_2(const char* path, int flags) { return openThrough("open", path, flags, 0); }

extern "C" int __open64_2(const char* path, int flags) {
  return openThrough("open64", path, flags, 0);
}
