// Reading through to the real file system, and keeping in memory what a run would write.
#include "check/dry_run_file_system.h"

#include "check/memory_files.h"

namespace kelvanir {

IoResult<std::unique_ptr<File>> DryRunFileSystem::record(Opening opening,
                                                         std::unique_ptr<File> file) {
  const ErrorKind failure = opening.failure;
  openings_.push_back(std::move(opening));
  if (failure != ErrorKind::none) return {nullptr, failure};
  return {std::move(file), ErrorKind::none};
}

IoResult<std::unique_ptr<File>> DryRunFileSystem::holdInMemory(Opening opening, Outcome outcome) {
  if (opening.failure != ErrorKind::none) {
    opening.outcome = Outcome::failed;
    return record(std::move(opening), nullptr);
  }
  auto bytes = std::make_shared<std::string>();
  written_.insert_or_assign(opening.path, bytes);
  opening.outcome = outcome;
  return record(std::move(opening), std::make_unique<MemoryFile>(bytes));
}

IoResult<std::unique_ptr<File>> DryRunFileSystem::open(std::string_view path, OpenWay way) {
  Opening opening{std::string(path), way, Outcome::found, ErrorKind::none, inspectPath(path)};
  if (way == OpenWay::textOutput) {
    opening.failure = probeOpenForWriting(path, way);
    // An existing output that is one of the inputs, or an output written before, is refused
    // as a run refuses it.
    if (const auto identity = identifyFile(path);
        opening.failure == ErrorKind::none && identity &&
        protected_.refuses(path, *identity, identifyFile, /*created=*/false)) {
      opening.failure = ErrorKind::pathFileAccessError;
    }
    return holdInMemory(std::move(opening), Outcome::wouldWrite);
  }
  if (const auto held = written_.find(path); held != written_.end()) {
    return record(std::move(opening), std::make_unique<MemoryFile>(held->second));
  }
  if (way == OpenWay::recordFile && opening.facts.type == EntryType::missing) {
    opening.failure = probeOpenForWriting(path, way);
    return holdInMemory(std::move(opening), Outcome::wouldCreate);
  }
  // An existing record file is read only; a text input is opened as a run opens it.
  auto opened = real_.open(path, way == OpenWay::recordFile ? OpenWay::inspect : way);
  if (!opened.ok()) {
    opening.outcome = Outcome::failed;
    opening.failure = opened.failure.kind;
  }
  return record(std::move(opening), std::move(opened.value));
}

std::optional<std::uint64_t> DryRunFileSystem::fileSize(std::string_view path) {
  if (const auto held = written_.find(path); held != written_.end()) return held->second->size();
  return real_.fileSize(path);
}

Failure DryRunFileSystem::rename(std::string_view, std::string_view) { return ErrorKind::none; }

Failure DryRunFileSystem::remove(std::string_view) { return ErrorKind::none; }

const std::string* DryRunFileSystem::heldFile(std::string_view path) const {
  const auto held = written_.find(path);
  return held == written_.end() ? nullptr : held->second.get();
}

const DryRunFileSystem::Opening* DryRunFileSystem::firstOpening(std::string_view path) const {
  for (const Opening& opening : openings_) {
    if (opening.path == path) return &opening;
  }
  return nullptr;
}

}  // namespace kelvanir
