// Reading, writing, renaming and removing files held in memory.
#include "check/memory_files.h"

#include <algorithm>
#include <cstring>

#include "io/name_rules.h"
#include "io/open_rules.h"

namespace kelvanir {

// Reading at or past the end gives 0 bytes and no failure. With 10 bytes held, offset 8 and room
// for 4, it gives 2.
IoResult<std::size_t> MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_->size()) return {0, ErrorKind::none};
  // The offset is below the size here, so the cast loses nothing and the subtraction cannot wrap.
  const std::size_t count =
      std::min<std::size_t>(out.size(), bytes_->size() - static_cast<std::size_t>(offset));
  std::memcpy(out.data(), bytes_->data() + offset, count);
  return {count, ErrorKind::none};
}

// A write that passes the limit still appends what fits, then returns the limit's failure: with a
// limit of 100 and 96 bytes held, 10 bytes append 4.
Failure MemoryFile::write(std::span<const std::uint8_t> bytes) {
  std::size_t fits = bytes.size();
  if (limit_) {
    // Comparing first keeps the unsigned subtraction from wrapping when the file is already longer
    // than the limit.
    const std::uint64_t room = limit_->bytes > bytes_->size() ? limit_->bytes - bytes_->size() : 0;
    fits = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
  }
  bytes_->append(reinterpret_cast<const char*>(bytes.data()), fits);
  // Only a limit can make `fits` smaller, so `limit_` holds a value whenever it is read here.
  return fits == bytes.size() ? Failure(ErrorKind::none) : limit_->failure;
}

OpenFacts MemoryFileSystem::factsOf(std::string_view path) const {
  OpenFacts facts;
  if (files_.contains(path)) {
    facts.type = EntryType::regularFile;
  } else {
    facts.readWrite = facts.write = facts.read = SystemAnswer::missing({});
  }
  return facts;
}

IoResult<std::unique_ptr<File>> MemoryFileSystem::open(std::string_view path, OpenWay way) {
  // The decision comes before any change to the map, so a refused open leaves every file as it
  // was. For a missing path it must either refuse or create, as `found` is dereferenced below.
  const OpenDecision decision = decideOpen(way, factsOf(path));
  if (!decision.failure.ok()) return {nullptr, decision.failure};
  auto found = files_.find(path);
  // An output is emptied, a missing file that the way creates is made empty.
  if (way == OpenWay::textOutput || decision.creates) {
    // A new string replaces the old one instead of clearing it, so a MemoryFile opened earlier
    // keeps the old bytes and no longer shares the map's.
    found = files_.insert_or_assign(std::string(path), std::make_shared<std::string>()).first;
  }
  return {std::make_unique<MemoryFile>(found->second, std::nullopt), ErrorKind::none};
}

EntryFacts MemoryFileSystem::describe(std::string_view path) {
  EntryFacts facts;
  facts.systemName = facts.absoluteName = std::string(path);
  // Every path counts as lying in an existing, writable directory, since the map has no
  // directories.
  facts.directoryType = EntryType::directory;
  facts.directoryWritable = true;
  if (const auto found = files_.find(path); found != files_.end()) {
    facts.type = EntryType::regularFile;
    facts.size = found->second->size();
    facts.readable = facts.writable = true;
  }
  return facts;
}

OpenOutlook MemoryFileSystem::predictOpen(std::string_view path, OpenWay way) {
  // The same decision as in open(), but the map stays untouched: a way that would create the file
  // creates nothing here.
  const OpenDecision decision = decideOpen(way, factsOf(path));
  OpenOutlook outlook;
  outlook.failure = decision.failure;
  outlook.granted = decision.granted;
  return outlook;
}

std::optional<std::uint64_t> MemoryFileSystem::fileSize(std::string_view path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second->size();
}

Failure MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  const auto source = files_.find(from);
  RenameFacts facts;
  if (source == files_.end()) facts.source = SystemAnswer::missing({});
  // Renaming an existing file to its own name also finds the target taken.
  facts.targetTaken = files_.find(to) != files_.end();
  // A missing source has to be refused here, because `source` is dereferenced next.
  if (const Failure refused = decideRename(facts); !refused.ok()) return refused;
  // The bytes are held before erase() makes `source` invalid. The string itself moves to the new
  // name, so a file still open goes on sharing it.
  std::shared_ptr<std::string> bytes = source->second;
  files_.erase(source);
  files_.emplace(std::string(to), std::move(bytes));
  return ErrorKind::none;
}

Failure MemoryFileSystem::remove(std::string_view path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return decideRemove(SystemAnswer::missing({}));
  // A MemoryFile still open keeps the bytes alive through its own pointer.
  files_.erase(found);
  return ErrorKind::none;
}

void MemoryFileSystem::put(std::string_view path, std::string bytes) {
  files_.insert_or_assign(std::string(path), std::make_shared<std::string>(std::move(bytes)));
}

// The pointer is borrowed: it may dangle once the path is removed, put again or opened as an
// emptied output.
const std::string* MemoryFileSystem::find(std::string_view path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : found->second.get();
}

}  // namespace kelvanir
