// Messages of the fatal error report, by kind, and the words of a cause.
#include "base/run_error.h"

#include <algorithm>

namespace kelvanir {

// Supplies the words of a failure: a fixed message for each kind, and a cause joined from parts
// into an array inside the error. systemCause and contentCause set the two wordings of a cause,
// and CauseLine puts the program's name before it and makes control bytes visible. All of it works
// in fixed arrays and string literals, so it can still run when memory has run out.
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

// data() serves as a C string only because every message is a whole string literal, ended by a
// null; a message cut from a longer text would break this.
const char* RunError::what() const noexcept { return errorMessage(kind_).data(); }

namespace {

constexpr std::string_view kCut = "...";
constexpr std::string_view kProgramName = "kelvanir: ";

}  // namespace

ErrorCause::ErrorCause(std::initializer_list<std::string_view> parts) {
  bool cut = false;
  for (const std::string_view part : parts) {
    // Once the array is full n is 0, so later parts add nothing but still mark the text as cut.
    const std::size_t n = std::min(part.size(), kCapacity - size_);
    std::copy_n(part.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += n;
    cut = cut || n < part.size();
  }
  if (cut) {
    // Steps back over the last three bytes to make room for the dots: of a 500-byte text the first
    // 477 bytes stay, and the total is 480.
    size_ = kCapacity - kCut.size();
    std::copy(kCut.begin(), kCut.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ = kCapacity;
  }
}

ErrorCause systemCause(std::string_view doing, std::string_view path, std::string_view detail,
                       std::string_view reason) {
  return ErrorCause{"cannot ", doing, " ", path, detail, ": ", reason};
}

ErrorCause contentCause(std::string_view file, std::string_view place, std::string_view reason) {
  return ErrorCause{file, " ", place, ": ", reason};
}

RunError memoryError() {
  return RunError(ErrorKind::outOfStringSpace, Location::memory, ErrorCause{"memory ran out"});
}

CauseLine::CauseLine(const ErrorCause& cause) {
  append(kProgramName);
  appendShown(cause.text());
}

CauseLine::CauseLine(const RunError& error) {
  append(kProgramName);
  // An error raised without a cause falls back on its report message, so the line always says
  // something.
  appendShown(error.cause().empty() ? errorMessage(error.kind()) : error.cause().text());
}

void CauseLine::append(std::string_view text) {
  // The longest line is 10 bytes of name and 4 * 480 of cause, 1930 of the 1936 available, so this
  // bound cuts no cause.
  const std::size_t n = std::min(text.size(), bytes_.size() - size_);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += n;
}

void CauseLine::appendShown(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned, so that bytes from 128 up pass unchanged instead of comparing as negative and
    // being shown as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      append({&c, 1});
      continue;
    }
    const char shown[] = {'<', kDigits[byte >> 4], kDigits[byte & 0xF], '>'};
    append({shown, sizeof shown});
  }
}

}  // namespace kelvanir
