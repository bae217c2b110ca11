// The in-memory stand-ins of the harnesses.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvanir::fuzzing {

IoResult<std::size_t> MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_.size()) return {0, ErrorKind::none};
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

void fail(std::string_view what) {
  std::fprintf(stderr, "harness check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace kelvanir::fuzzing
