// Stand-ins the harnesses share: a file held in memory, a file system that serves a few files
// from memory, and a console that draws nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "io/file_system.h"

namespace kelvanir::fuzzing {

// A read-only file over bytes that outlive it.
class MemoryFile final : public File {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  Failure write(std::span<const std::uint8_t>) override { return ErrorKind::diskFull; }
  IoResult<std::uint64_t> length() override { return {bytes_.size(), ErrorKind::none}; }
  Failure close() override { return ErrorKind::none; }

 private:
  std::string_view bytes_;
};

// Serves the files in `files` for reading; everything else does not exist.
class MemoryFileSystem final : public FileSystem {
 public:
  IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) override;
  std::optional<std::uint64_t> fileSize(std::string_view path) override;
  Failure rename(std::string_view, std::string_view) override { return ErrorKind::fileNotFound; }
  Failure remove(std::string_view) override { return ErrorKind::fileNotFound; }
  void protectInput(std::string_view) override {}  // nothing is ever written
  void claimOwnName(std::string_view) override {}  // names are exact here anyway
  EntryFacts describe(std::string_view path) override;
  OpenOutlook predictOpen(std::string_view path, OpenWay way) override;
  void armBackupRestore(std::string_view, std::string_view) override {}  // nothing on the disk

  std::map<std::string, std::string, std::less<>> files;
};

// Ends the process with a message that libFuzzer reports as a crash.
[[noreturn]] void fail(std::string_view what);

}  // namespace kelvanir::fuzzing
