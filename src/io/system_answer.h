// The system's answer to one of its calls, as the rules of the file operations read it.
#pragma once

#include <string_view>

#include "base/run_error.h"

namespace kelvanir {

// The system's answer to one call on a file, in the same terms on every system: to open it for
// reading, for writing, for both, to create it in its directory, to find it, to remove it.
struct SystemAnswer {
  enum class Says {
    allowed,       // the call does what was asked (or would)
    missing,       // there is no such entry
    tooManyFiles,  // the process or the system can open no more files
    failed,        // any other failure: `kind` is the adapter's mapping of the error
  };
  Says says = Says::allowed;
  // Of `failed`; unprintable for an error with no kind of its own.
  ErrorKind kind = ErrorKind::none;
  std::string_view words;  // the system's words for a failure

  static SystemAnswer allowed() { return {}; }
  static SystemAnswer missing(std::string_view words) { return {Says::missing, {}, words}; }
  static SystemAnswer tooManyFiles(std::string_view words) {
    return {Says::tooManyFiles, {}, words};
  }
  static SystemAnswer failed(ErrorKind kind, std::string_view words) {
    return {Says::failed, kind, words};
  }
  bool ok() const { return says == Says::allowed; }
};

}  // namespace kelvanir
