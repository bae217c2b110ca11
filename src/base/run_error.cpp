// Messages of the fatal error report, by kind, and the words of a cause.
#include "base/run_error.h"

#include <algorithm>

namespace kelvanir {

// Turns a failure into words: errorMessage gives a kind its fixed report message, ErrorCause joins
// the parts of an explanation in a buffer of its own and marks the bytes that the system supplied,
// and CauseLine makes the terminal line from it. The marks link the last two, since showText
// treats board and system bytes differently.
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

// The view can serve as a C string because errorMessage returns views of string literals, which
// end in a null byte.
const char* RunError::what() const noexcept { return errorMessage(kind_).data(); }

namespace {

constexpr std::string_view kCut = "...";
constexpr std::string_view kProgramName = "kelvanir: ";

}  // namespace

ErrorCause::ErrorCause(std::initializer_list<CausePart> parts) {
  bool cut = false;
  for (const CausePart& part : parts) {
    // size_ stays at or below kCapacity, so the subtraction cannot wrap; once the buffer is full,
    // n is 0 and a further part counts as cut unless it is empty.
    const std::size_t n = std::min(part.text.size(), kCapacity - size_);
    std::copy_n(part.text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    if (part.source == TextSource::system) {
      for (std::size_t i = size_; i < size_ + n; ++i) systemBytes_.set(i);
    }
    size_ += n;
    cut = cut || n < part.text.size();
  }
  if (cut) {
    // Parts of 500 bytes in total keep their first 477, and the dots take 477 to 479; exactly 480
    // bytes stay whole. The marks under the dots are cleared because the dots are the program's
    // own.
    size_ = kCapacity - kCut.size();
    std::copy(kCut.begin(), kCut.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    for (std::size_t i = size_; i < kCapacity; ++i) systemBytes_.reset(i);
    size_ = kCapacity;
  }
}

ErrorCause systemCause(std::string_view doing, std::string_view path, std::string_view detail,
                       std::string_view reason) {
  return ErrorCause{"cannot ", doing, " ", path, detail, ": ", SystemWords{reason}};
}

ErrorCause contentCause(std::string_view file, std::string_view place, std::string_view reason) {
  return ErrorCause{file, " ", place, ": ", reason};
}

RunError memoryError() {
  return RunError(ErrorKind::outOfStringSpace, Location::memory, ErrorCause{"memory ran out"});
}

CauseLine::CauseLine(const ErrorCause& cause, OutputCharset output) {
  append(kProgramName, TextSource::board, output);
  // The prefix shows as 10 bytes, so a full cause at four bytes each ends at 1930 of 1936.
  causeStart_ = size_;
  const std::string_view text = cause.text();
  // Each run of bytes from one source is shown in one call, so that a system character of several
  // UTF-8 bytes is not split.
  for (std::size_t start = 0; start < text.size();) {
    const TextSource source = cause.sourceAt(start);
    std::size_t end = start + 1;
    while (end < text.size() && cause.sourceAt(end) == source) ++end;
    append(text.substr(start, end - start), source, output);
    start = end;
  }
}

CauseLine::CauseLine(const RunError& error, OutputCharset output)
    : CauseLine(error.cause().empty() ? ErrorCause{errorMessage(error.kind())} : error.cause(),
                output) {}

void CauseLine::append(std::string_view text, TextSource source, OutputCharset output) {
  size_ += showText(text, source, output, std::span<char>(bytes_).subspan(size_));
}

}  // namespace kelvanir
