// Files held in memory, for the check: what a dry run would have written, and the lists that
// the shown display screen is laid out from. Nothing here touches the disk.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/file_system.h"
#include "io/open_rules.h"

namespace kelvanir {

// One file's bytes, shared with the file system that holds it: reads see what was written,
// writes append, up to `limit` when there is one, as a file on the disk under that limit.
class MemoryFile final : public File {
 public:
  MemoryFile(std::shared_ptr<std::string> bytes, std::optional<FileSizeLimit> limit)
      : bytes_(std::move(bytes)), limit_(std::move(limit)) {}

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  Failure write(std::span<const std::uint8_t> bytes) override;
  IoResult<std::uint64_t> length() override { return {bytes_->size(), ErrorKind::none}; }
  Failure close() override { return ErrorKind::none; }

 private:
  std::shared_ptr<std::string> bytes_;
  std::optional<FileSizeLimit> limit_;
};

// Files by their DOS path, taken exactly as written, opened, renamed and removed by the rules
// of a disk's (a missing text input is "File not found"; an output is created or emptied).
class MemoryFileSystem final : public FileSystem {
 public:
  IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) override;
  std::optional<std::uint64_t> fileSize(std::string_view path) override;
  Failure rename(std::string_view from, std::string_view to) override;
  Failure remove(std::string_view path) override;
  void protectInput(std::string_view) override {}
  // Every name is taken exactly as written already.
  void claimOwnName(std::string_view) override {}
  EntryFacts describe(std::string_view path) override;
  // As open() gives it: by the rule of opening, every file a regular file.
  OpenOutlook predictOpen(std::string_view path, OpenWay way) override;
  void armBackupRestore(std::string_view, std::string_view) override {}  // nothing on the disk

  void put(std::string_view path, std::string bytes);
  // The bytes of `path`, or null when there is no such file.
  const std::string* find(std::string_view path) const;

 private:
  // What the rule of opening is decided by for `path`: a regular file, or no entry at all.
  OpenFacts factsOf(std::string_view path) const;

  std::map<std::string, std::shared_ptr<std::string>, std::less<>> files_;
};

}  // namespace kelvanir
