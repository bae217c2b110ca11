// The POSIX errors: errno mapped to the failure kinds of the fatal error report, and the
// system's words for them.
#include "io/system_errors_posix.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "io/path_lookup_posix.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

// The adapter's own refusal of an input that is neither a directory nor a regular file.
constexpr std::string_view kNotRegular = "not a regular file";

}  // namespace

ErrorKind commonFailure(int error) {
  switch (error) {
    case ENOTDIR:
    case ELOOP:
      return ErrorKind::pathNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return ErrorKind::diskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
      return ErrorKind::pathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ErrorKind::permissionDenied;
    case EIO:
      return ErrorKind::deviceIoError;
    case ENXIO:
    case ENODEV:
      return ErrorKind::diskNotReady;
    case ENAMETOOLONG:
      return ErrorKind::badFileName;
    case ENOMEM:
      return ErrorKind::outOfMemory;
    default:
      return ErrorKind::unprintable;
  }
}

Failure systemFailure(ErrorKind kind, int error) { return {kind, systemErrorMessage(error)}; }

Failure stepFailure(int error, FileStep step) {
  return systemFailure(stepFailureKind(commonFailure(error), step), error);
}

SystemAnswer callAnswer(int error) {
  if (error == 0) return SystemAnswer::allowed();
  if (error == ENOENT) return SystemAnswer::missing(systemErrorMessage(error));
  return SystemAnswer::failed(commonFailure(error), systemErrorMessage(error));
}

SystemAnswer openAnswer(int error, OpenWay way, const std::string& path) {
  switch (error) {
    case ENXIO: {
      // No call opens a socket (ENXIO) once its permissions let it through; as an input it is
      // refused for what it is, like a FIFO.
      struct stat info;
      if (way != OpenWay::textOutput && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return SystemAnswer::allowed();
      break;
    }
    case EMFILE:
    case ENFILE:
      return SystemAnswer::tooManyFiles(systemErrorMessage(error));
    default:
      break;
  }
  return callAnswer(error);
}

RefusalWords refusalWords() { return {systemErrorMessage(EISDIR), kNotRegular}; }

void addDirectoryFacts(OpenFacts& facts, const std::string& path) {
  for (const SystemAnswer* answer : {&facts.readWrite, &facts.write, &facts.read, &facts.create}) {
    if (answer->says == SystemAnswer::Says::missing) {
      facts.directoryExists = isDirectoryPath(parentOf(path));
      return;
    }
  }
}

std::string_view systemErrorMessage(int error) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* message = ::strerrordesc_np(error);
  return message != nullptr ? message : "Unknown error";
#else
  return std::strerror(error);  // the program never takes LC_MESSAGES from the environment
#endif
}

}  // namespace kelvanir
