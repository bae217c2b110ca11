// The failures of opening that the way of opening decides, alike on every system.
#include "io/file_system.h"

namespace kelvanir {

ErrorKind openFailureKind(OpenFailure failure, OpenWay way) {
  switch (failure) {
    case OpenFailure::missingFile:
      // The ways that create cannot miss the file itself, only the directory it goes into.
      return way == OpenWay::textInput ? ErrorKind::fileNotFound : ErrorKind::pathNotFound;
    case OpenFailure::tooManyOpenFiles:
      if (way == OpenWay::textInput) return ErrorKind::fileNotFound;
      if (way == OpenWay::textOutput) return ErrorKind::tooManyFiles;
      return ErrorKind::pathFileAccessError;
    case OpenFailure::unknown:
      break;
  }
  return way == OpenWay::textInput ? ErrorKind::fileNotFound : ErrorKind::pathFileAccessError;
}

}  // namespace kelvanir
