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

ErrorKind openFailureKindOf(int error, OpenWay way, const std::string& path) {
  switch (error) {
    case ENOENT:
      if (!isDirectoryPath(parentOf(path))) return ErrorKind::pathNotFound;
      return openFailureKind(OpenFailure::missingFile, way);
    case ENXIO: {
      // A socket cannot be opened at all; as an input it is refused like a FIFO.
      struct stat info;
      if (way != OpenWay::textOutput && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        return ErrorKind::pathFileAccessError;
      return commonFailure(error);
    }
    case EMFILE:
    case ENFILE:
      return openFailureKind(OpenFailure::tooManyOpenFiles, way);
    default:
      return openFailureKind(commonFailure(error), way);
  }
}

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

std::optional<Failure> inputRefusal(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  return S_ISDIR(mode) ? systemFailure(ErrorKind::pathFileAccessError, EISDIR)
                       : Failure(ErrorKind::pathFileAccessError, kNotRegular);
}

Failure openFailure(int error, OpenWay way, const std::string& path) {
  const ErrorKind kind = openFailureKindOf(error, way, path);
  // A socket refused as an input is refused for what it is, not for the system's error.
  if (error == ENXIO && kind == ErrorKind::pathFileAccessError) return {kind, kNotRegular};
  return systemFailure(kind, error);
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
