// The failures of opening and of a file's steps that DOS rules decide, alike on every system.
#include "io/file_system.h"

namespace kelvanir {

std::optional<FileSizeLimit> FileSystem::fileSizeLimit() { return std::nullopt; }

std::optional<OpenFilesLimit> FileSystem::openFilesLimit() { return std::nullopt; }

std::vector<std::string> FileSystem::namesLike(std::string_view) { return {}; }

std::optional<std::uint64_t> FileSystem::freeRoom(std::string_view) { return std::nullopt; }

OneRead FileSystem::readOnce(std::string_view path, std::uint64_t offset,
                             std::span<std::uint8_t> out) {
  auto opened = open(path, OpenWay::recordFile);
  // A failed open leaves no file to read or close; its failure goes in the first field, apart from
  // a read's.
  if (!opened.ok()) return {opened.failure, ErrorKind::none, 0};
  const OneRead done = readOpened(*opened.value, offset, out);
  (void)opened.value->close();
  return done;
}

OneRead readOpened(File& file, std::uint64_t offset, std::span<std::uint8_t> out) {
  IoResult<std::size_t> read{0, ErrorKind::none};
  // With an empty buffer the preset result stands: zero bytes and no failure, and the file is not
  // touched.
  if (!out.empty()) read = file.readAt(offset, out);
  return {ErrorKind::none, read.failure, read.value};
}

bool FileSystem::hasEntry(std::string_view path) {
  const EntryFacts facts = describe(path);
  // A link to nothing has type missing but link set, so it still counts as an entry.
  return facts.link || facts.type != EntryType::missing;
}

ErrorKind openFailureKind(OpenFailure failure, OpenWay way) {
  switch (failure) {
    case OpenFailure::missingFile:
      // The ways that create cannot miss the file itself, only the directory it goes into.
      return way == OpenWay::textInput ? ErrorKind::fileNotFound : ErrorKind::pathNotFound;
    case OpenFailure::tooManyOpenFiles:
      // The same shortage is reported in three ways; record files and inspect share the last.
      if (way == OpenWay::textInput) return ErrorKind::fileNotFound;
      if (way == OpenWay::textOutput) return ErrorKind::tooManyFiles;
      return ErrorKind::pathFileAccessError;
    case OpenFailure::unknown:
      break;
  }
  return way == OpenWay::textInput ? ErrorKind::fileNotFound : ErrorKind::pathFileAccessError;
}

// Only unprintable is replaced: for a text input it becomes fileNotFound, for a record file
// pathFileAccessError, while diskFull, say, passes through unchanged.
ErrorKind openFailureKind(ErrorKind systemKind, OpenWay way) {
  return systemKind != ErrorKind::unprintable ? systemKind
                                              : openFailureKind(OpenFailure::unknown, way);
}

ErrorKind stepFailureKind(ErrorKind systemKind, FileStep step) {
  // Even none passes through here, so a step that succeeded is not turned into a failure.
  if (systemKind != ErrorKind::unprintable) return systemKind;
  switch (step) {
    case FileStep::read:
    case FileStep::length:
    case FileStep::close:
      return ErrorKind::deviceIoError;
    case FileStep::write:
      return ErrorKind::deviceFault;
    case FileStep::rename:
    case FileStep::remove:
      // Leaves the switch, so a rename or removal keeps unprintable as its kind; only the other
      // steps have a substitute.
      break;
  }
  return ErrorKind::unprintable;
}

}  // namespace kelvanir
