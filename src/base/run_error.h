// The failures that end a run: each kind has the message of the fatal error report, and each
// error carries the location code of the place that raised it.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "base/location.h"

namespace kelvanir {

// The failures of the fatal error report; `none` only marks success in results of the platform
// layer.
enum class [[nodiscard]] ErrorKind{
    none,
    illegalFunctionCall,
    outOfMemory,
    outOfStringSpace,
    deviceFault,
    fileNotFound,
    deviceIoError,
    diskFull,
    inputPastEndOfFile,
    badRecordNumber,
    badFileName,
    tooManyFiles,
    permissionDenied,
    diskNotReady,
    diskMediaError,
    pathFileAccessError,
    pathNotFound,
    unprintable,
};

// The report's message for a kind, exactly as shown to the sysop; "Unprintable error" for a
// kind without a message of its own.
std::string_view errorMessage(ErrorKind kind);

// The one error type of the program. It is raised where a failure is detected and caught only
// by the program's entry point, which writes the fatal error report.
class RunError : public std::exception {
 public:
  RunError(ErrorKind kind, Location location) : kind_(kind), location_(location) {}

  ErrorKind kind() const { return kind_; }
  Location location() const { return location_; }
  const char* what() const noexcept override;

 private:
  ErrorKind kind_;
  Location location_;
};

// Raises `kind` at `location` unless it is `none`.
inline void raiseIfFailed(ErrorKind kind, Location location) {
  if (kind != ErrorKind::none) throw RunError(kind, location);
}

}  // namespace kelvanir
