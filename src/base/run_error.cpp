// Messages of the fatal error report, by kind.
#include "base/run_error.h"

namespace kelvanir {

std::string_view errorMessage(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::illegalFunctionCall:
      return "Illegal function call";
    case ErrorKind::outOfMemory:
      return "Out of memory";
    case ErrorKind::outOfStringSpace:
      return "Out of string space";
    case ErrorKind::deviceFault:
      return "Device fault";
    case ErrorKind::fileNotFound:
      return "File not found";
    case ErrorKind::deviceIoError:
      return "Device I/O error";
    case ErrorKind::diskFull:
      return "Disk full";
    case ErrorKind::inputPastEndOfFile:
      return "Input past end of file";
    case ErrorKind::badRecordNumber:
      return "Bad record number";
    case ErrorKind::badFileName:
      return "Bad file name";
    case ErrorKind::tooManyFiles:
      return "Too many files";
    case ErrorKind::permissionDenied:
      return "Permission denied";
    case ErrorKind::diskNotReady:
      return "Disk not ready";
    case ErrorKind::diskMediaError:
      return "Disk-media error";
    case ErrorKind::pathFileAccessError:
      return "Path/File access error";
    case ErrorKind::pathNotFound:
      return "Path not found";
    case ErrorKind::none:
    case ErrorKind::unprintable:
      break;
  }
  return "Unprintable error";
}

const char* RunError::what() const noexcept { return errorMessage(kind_).data(); }

}  // namespace kelvanir
