// The in-memory stand-ins of the harnesses.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvanir::fuzzing {

// Serves reads from strings held in memory and ends the process when a harness check fails. Paths
// are looked up in `files` by their exact text, and an opened MemoryFile only views the stored
// string, so that entry must stay unchanged while the file is in use.
IoResult<std::size_t> MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // The end of the file is zero bytes without an error; returning here also keeps the subtraction
  // below from wrapping.
  if (offset >= bytes_.size()) return {0, ErrorKind::none};
  // Reading 256 bytes at offset 8 of a 10-byte file gives 2.
  const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
  return {n, ErrorKind::none};
}

IoResult<std::unique_ptr<File>> MemoryFileSystem::open(std::string_view path, OpenWay way) {
  const auto found = files.find(path);
  if (found == files.end() || way == OpenWay::textOutput) return {nullptr, ErrorKind::fileNotFound};
  return {std::make_unique<MemoryFile>(found->second), ErrorKind::none};
}

std::optional<std::uint64_t> MemoryFileSystem::fileSize(std::string_view path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return found->second.size();
}

EntryFacts MemoryFileSystem::describe(std::string_view path) {
  EntryFacts facts;
  facts.systemName = facts.absoluteName = std::string(path);
  facts.directoryType = EntryType::directory;
  if (const auto found = files.find(path); found != files.end()) {
    facts.type = EntryType::regularFile;
    facts.size = found->second.size();
    facts.readable = true;
  }
  return facts;
}

// As open() gives it: every file is read only, and nothing can be written.
OpenOutlook MemoryFileSystem::predictOpen(std::string_view path, OpenWay way) {
  OpenOutlook outlook;
  if (files.find(path) == files.end() || way == OpenWay::textOutput) {
    outlook.failure = ErrorKind::fileNotFound;
  } else if (way == OpenWay::recordFile) {
    outlook.granted = Access::readOnly;
  }
  return outlook;
}

void fail(std::string_view what) {
  // The precision is needed because a string_view need not end in NUL.
  std::fprintf(stderr, "harness check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  // An abort, unlike an exception, cannot be caught by the harness's own handlers.
  std::abort();
}

}  // namespace kelvanir::fuzzing
