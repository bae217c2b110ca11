// The Windows errors: the system's error codes mapped to the failure kinds of the fatal error
// report, and fixed words for them.
#include "io/system_errors_windows.h"

#include "io/system_platform.h"

namespace kelvanir {
// Turns a Windows error code into a failure kind and a fixed English sentence, and pairs the two
// in a Failure or a SystemAnswer. Kind and sentence come from separate switches over much the same
// codes, so a new code needs a case in each; without one it gets the unprintable kind or the
// catch-all sentence. An open's error passes openAnswer, which picks out too many open files, then
// callAnswer, which picks out success and a missing entry; the rest take their kind from the table
// here. A step's error starts from the same table, but stepFailureKind settles the kind.
ErrorKind commonFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return ErrorKind::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return ErrorKind::pathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return ErrorKind::pathFileAccessError;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DRIVE_LOCKED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return ErrorKind::permissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return ErrorKind::diskFull;
    // The one code this table turns into tooManyFiles. ERROR_TOO_MANY_OPEN_FILES has no case here:
    // openAnswer takes it out before the table is asked.
    case ERROR_CANNOT_MAKE:
      return ErrorKind::tooManyFiles;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ErrorKind::badFileName;
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return ErrorKind::diskNotReady;
    case ERROR_WRONG_DISK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return ErrorKind::diskMediaError;
    case ERROR_WRITE_FAULT:
      return ErrorKind::deviceFault;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_BAD_COMMAND:
    case ERROR_BAD_LENGTH:
      return ErrorKind::deviceIoError;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ErrorKind::outOfMemory;
    // ERROR_SUCCESS would land here too, so a caller must rule out success before asking for a
    // kind.
    default:
      return ErrorKind::unprintable;
  }
}

// The kind is taken as given and only the words come from the error, so a caller can choose
// another kind and the report still says what the system met.
Failure systemFailure(ErrorKind kind, DWORD error) {
  return {kind, systemErrorMessage(static_cast<int>(error))};
}

// The error is used twice: its common kind goes through stepFailureKind, which may depend on the
// step, while the words stay those of the error itself.
Failure stepFailure(DWORD error, FileStep step) {
  return systemFailure(stepFailureKind(commonFailure(error), step), error);
}

// Success is tested first because the kind table has no entry for it.
SystemAnswer callAnswer(DWORD error) {
  if (error == ERROR_SUCCESS) return SystemAnswer::allowed();
  // Only this code means a missing entry. ERROR_PATH_NOT_FOUND, where a directory on the way is
  // absent, goes on to the last line and becomes a failed answer of kind pathNotFound.
  if (error == ERROR_FILE_NOT_FOUND) {
    return SystemAnswer::missing(systemErrorMessage(static_cast<int>(error)));
  }
  return SystemAnswer::failed(commonFailure(error), systemErrorMessage(static_cast<int>(error)));
}

SystemAnswer openAnswer(DWORD error) {
  // Must come before callAnswer, which would report this code as failed with the unprintable kind.
  // ERROR_SHARING_VIOLATION, for example, passes through and becomes failed with permissionDenied.
  if (error == ERROR_TOO_MANY_OPEN_FILES) {
    return SystemAnswer::tooManyFiles(systemErrorMessage(static_cast<int>(error)));
  }
  return callAnswer(error);
}

RefusalWords refusalWords() { return {"a directory", "not a file on a disk"}; }

// Fixed English words, the same whatever the language of the installation.
std::string_view systemErrorMessage(int code) {
  // The parameter is an int because the declaration is shared with the errno platforms; the cast
  // gives back the DWORD that the callers here converted. Each case returns a string literal, so
  // the view stays valid after the call; text built in a local string would not.
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified";
    // These words reach the user through openAnswer, though the code has no kind in commonFailure.
    case ERROR_TOO_MANY_OPEN_FILES:
      return "The system cannot open the file (too many open files)";
    case ERROR_ACCESS_DENIED:
      return "Access is denied";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Not enough memory resources are available";
    case ERROR_INVALID_DRIVE:
      return "The system cannot find the drive specified";
    case ERROR_NOT_SAME_DEVICE:
      return "The system cannot move the file to a different disk drive";
    case ERROR_WRITE_PROTECT:
      return "The media is write protected";
    case ERROR_BAD_UNIT:
      return "The system cannot find the device specified";
    case ERROR_NOT_READY:
      return "The device is not ready";
    case ERROR_BAD_COMMAND:
      return "The device does not recognize the command";
    case ERROR_CRC:
      return "Data error (cyclic redundancy check)";
    case ERROR_BAD_LENGTH:
      return "The program issued a command but the command length is incorrect";
    case ERROR_SEEK:
      return "The drive cannot locate a specific area or track on the disk";
    case ERROR_NOT_DOS_DISK:
      return "The specified disk or diskette cannot be accessed";
    case ERROR_SECTOR_NOT_FOUND:
      return "The drive cannot find the sector requested";
    case ERROR_WRITE_FAULT:
      return "The system cannot write to the specified device";
    case ERROR_READ_FAULT:
      return "The system cannot read from the specified device";
    case ERROR_GEN_FAILURE:
      return "A device attached to the system is not functioning";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process";
    case ERROR_LOCK_VIOLATION:
      return "The process cannot access the file because another process has locked a portion "
             "of the file";
    case ERROR_WRONG_DISK:
      return "The wrong diskette is in the drive";
    // Has words but no kind: commonFailure gives unprintable for it.
    case ERROR_HANDLE_EOF:
      return "Reached the end of the file";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "There is not enough space on the disk";
    case ERROR_BAD_NETPATH:
      return "The network path was not found";
    case ERROR_NETWORK_ACCESS_DENIED:
      return "Network access is denied";
    case ERROR_BAD_NET_NAME:
      return "The network name cannot be found";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists";
    case ERROR_CANNOT_MAKE:
      return "The directory or file cannot be created";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect";
    case ERROR_BAD_PATHNAME:
      return "The specified path is invalid";
    case ERROR_FILENAME_EXCED_RANGE:
      return "The filename or extension is too long";
    case ERROR_DIRECTORY:
      return "The directory name is invalid";
    case ERROR_DRIVE_LOCKED:
      return "The disk is in use or locked by another process";
    case ERROR_FILE_TOO_LARGE:
      return "The file size exceeds the limit allowed and cannot be saved";
    case ERROR_DEV_NOT_EXIST:
      return "The specified network resource or device is no longer available";
    case ERROR_IO_DEVICE:
      return "The request could not be performed because of an I/O device error";
    case ERROR_UNRECOGNIZED_MEDIA:
      return "The disk media is not recognized. It may not be formatted";
    case ERROR_INVALID_ACCESS:
      return "The access code is invalid";
    // A code without a case still gets a sentence, so the words of a failure are never empty.
    default:
      return "An error the program has no words for";
  }
}

}  // namespace kelvanir
