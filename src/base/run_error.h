// The failures that end a run: each kind has the message of the fatal error report, each error
// carries the location code of the place that raised it, and the cause that the line after the
// report gives: what the run was doing, on which file, and why.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/location.h"
#include "base/shown_text.h"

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

// Words that the system gave, in a cause: its message for an error ("Permission denied"), what
// a library's failure says. Shown as the system's text, where the board's are code page 437.
struct SystemWords {
  std::string_view text;
};

// One part of a cause: the program's own words or the board's text (a path, a setting), or
// the system's words.
struct CausePart {
  CausePart(const char* part) : text(part) {}         // NOLINT(google-explicit-constructor)
  CausePart(std::string_view part) : text(part) {}    // NOLINT(google-explicit-constructor)
  CausePart(const std::string& part) : text(part) {}  // NOLINT(google-explicit-constructor)
  CausePart(SystemWords words) : text(words.text), source(TextSource::system) {}  // NOLINT

  std::string_view text;
  TextSource source = TextSource::board;
};

// Why a run ended, in words for the sysop, without the program's name: "cannot open
// BBS/DATA/USERS.SUP for reading: Permission denied", "KELVAN.CFG line 17: Title 1 has 82
// characters, at most 81 can be centred". Each byte remembers whether the board or the system
// gave it, for the line that shows it. Held in storage of its own, never allocated, since
// memory running out is one of the failures it explains; a text longer than kCapacity is cut
// and ends in "...".
class ErrorCause {
 public:
  static constexpr std::size_t kCapacity = 480;

  // No cause known.
  ErrorCause() = default;
  // The parts joined as they are.
  ErrorCause(std::initializer_list<CausePart> parts);

  bool empty() const { return size_ == 0; }
  std::string_view text() const { return {bytes_.data(), size_}; }
  // Where the byte at `at` of text() came from.
  TextSource sourceAt(std::size_t at) const {
    return systemBytes_[at] ? TextSource::system : TextSource::board;
  }

 private:
  std::array<char, kCapacity> bytes_{};
  std::bitset<kCapacity> systemBytes_;
  std::size_t size_ = 0;
};

// A failure the system reported: "cannot <doing> <path><detail>: <reason>", where `doing` is
// the operation ("open", "read", "write"), `path` the file's path as the run used it, `detail`
// anything after the path (" for reading", " to 1.DAT"), and `reason` the system's message
// (the system's words).
ErrorCause systemCause(std::string_view doing, std::string_view path, std::string_view detail,
                       std::string_view reason);

// A failure of a file's content: "<file> <place>: <reason>", where `place` is the line, record
// or setting ("line 17", "record 3").
ErrorCause contentCause(std::string_view file, std::string_view place, std::string_view reason);

// The one error type of the program. It is raised where a failure is detected and caught only
// by the program's entry point, which writes the fatal error report and the cause's line.
class RunError : public std::exception {
 public:
  RunError(ErrorKind kind, Location location, const ErrorCause& cause)
      : kind_(kind), location_(location), cause_(cause) {}
  // A failure whose cause is not known where it is raised.
  RunError(ErrorKind kind, Location location) : kind_(kind), location_(location) {}

  ErrorKind kind() const { return kind_; }
  Location location() const { return location_; }
  const ErrorCause& cause() const { return cause_; }
  const char* what() const noexcept override;

 private:
  ErrorKind kind_;
  Location location_;
  ErrorCause cause_;
};

// The line that follows the fatal error report on standard error, without its line end:
// "kelvanir: " and the error's cause, or, for an error without one, its report message. The
// cause is shown by showText for an output in `output`'s character set (a path from KELVAN.CFG
// may hold control bytes, a setting bytes from 128), so that the line stays one line and sends
// the terminal no sequence. Composed in storage of its own, never allocated. The
// configuration check names a failure it predicts with the same line.
class CauseLine {
 public:
  CauseLine(const RunError& error, OutputCharset output);
  CauseLine(const ErrorCause& cause, OutputCharset output);
  std::string_view view() const { return {bytes_.data(), size_}; }
  // The line without the program's name: the cause alone, as shown.
  std::string_view cause() const { return view().substr(causeStart_); }

 private:
  void append(std::string_view text, TextSource source, OutputCharset output);

  // Room for a cause whose every byte is shown in four.
  std::array<char, kMostShownPerByte * ErrorCause::kCapacity + 16> bytes_{};
  std::size_t size_ = 0;
  std::size_t causeStart_ = 0;
};

// "Out of string space" at the memory location, the report of memory running out anywhere;
// its cause says so. Made without allocating.
RunError memoryError();

}  // namespace kelvanir
