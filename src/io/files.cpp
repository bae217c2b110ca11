// Checking and opening paths, and the words of their failures.
#include "io/files.h"

#include <optional>

#include "base/numbers.h"

namespace kelvanir {

// Vets path text before the file system sees it, and turns failures into RunError exceptions that
// carry the caller's location and a cause. An open passes through the name check first, and only a
// path without a bad byte reaches the file system. The scan stops at the first bad byte, whose
// index later picks the words of the cause; an empty path has none. Causes for opens, other steps
// and renames all end in systemCause, which gets the verb, the path, an optional middle part and
// the failure's words.
std::optional<std::size_t> badFileNameAt(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Unsigned, since a byte of 128 or more could otherwise be negative and pass for a control
    // byte.
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 32) return i;
    switch (c) {
      case '"':
      case '+':
      case ',':
      case ';':
      case '<':
      case '=':
      case '>':
      case '[':
      case ']':
      case '|':
      case '*':
      case '?':
        return i;
      case ':': {
        // In "C:x:y" the colon at 1 passes and the one at 3 is reported; in "1:x" the one at 1 is.
        if (i != 1 || !beginsWithDriveLetter(path)) return i;
        break;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

// The size is tested first, so a shorter path is never indexed past its end.
bool beginsWithDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isBadFileName(std::string_view path) { return badFileNameAt(path).has_value(); }

// Leaves the caller's pointer null, so calling it again does nothing.
void closeAfterReading(std::unique_ptr<File>& file) {
  if (!file) return;
  (void)file->close();  // only read from: nothing to lose
  file.reset();
}

namespace {

// Why `path` is a bad file name: the byte at `at`, the first that makes it one.
ErrorCause badFileNameCause(std::string_view path, std::size_t at, OpenWay way) {
  const auto c = static_cast<unsigned char>(path[at]);
  const char shown[] = {static_cast<char>(c), '\0'};
  const ErrorCause reason =
      c < 32    ? ErrorCause{"the name holds the control byte ", decimalText(c)}
      : c == ':' ? ErrorCause{"the name holds \":\" other than right after a drive letter at its "
                             "start"}
                 : ErrorCause{"the name holds \"", shown, "\", which a file name cannot hold"};
  // The reason takes the place of the system's words, so a bad name reads like any other failed
  // open.
  return openCause(path, way, Failure(ErrorKind::badFileName, reason.text()));
}

}  // namespace

void raiseIfBadFileName(std::string_view path, OpenWay way, Location at) {
  if (const auto bad = badFileNameAt(path)) {
    throw RunError(ErrorKind::badFileName, at, badFileNameCause(path, *bad, way));
  }
}

std::unique_ptr<File> openFile(FileSystem& fs, std::string_view path, OpenWay way, Location at) {
  raiseIfBadFileName(path, way, at);
  auto opened = fs.open(path, way);
  if (!opened.ok()) throw RunError(opened.failure.kind, at, openCause(path, way, opened.failure));
  return std::move(opened.value);
}

std::string_view openModeWords(OpenWay way) {
  // A record file is opened with the widest access granted: its open fails only where even
  // reading is refused.
  return way == OpenWay::textOutput ? " for writing" : " for reading";
}

ErrorCause openCause(std::string_view path, OpenWay way, const Failure& failure) {
  return systemCause("open", path, openModeWords(way), failure.words());
}

ErrorCause stepCause(FileStep step, std::string_view path, const Failure& failure) {
  // This word already serves the read step, whose case just breaks.
  std::string_view doing = "read";
  switch (step) {
    case FileStep::read:
      break;
    case FileStep::length:
      doing = "find the length of";
      break;
    case FileStep::write:
      doing = "write";
      break;
    case FileStep::close:
      doing = "close";
      break;
    case FileStep::rename:
      doing = "rename";
      break;
    case FileStep::remove:
      doing = "remove";
      break;
  }
  return systemCause(doing, path, "", failure.words());
}

ErrorCause renameCause(std::string_view from, std::string_view to, const Failure& failure) {
  // The new name goes where an open puts its mode words.
  return systemCause("rename", from, ErrorCause{" to ", to}.text(), failure.words());
}

// Returns quietly on success, so a step's result can be passed straight in.
void raiseIfFailed(const Failure& failure, FileStep step, std::string_view path, Location at) {
  if (!failure.ok()) throw RunError(failure.kind, at, stepCause(step, path, failure));
}

}  // namespace kelvanir
